// input_keys.cpp -- the key tables, the lookup of a key's two bytes, and the key buffer.
#include <array>
#include <cstdint>
#include <optional>

#include "platform/input.h"

namespace dovrin {

namespace {

enum Column : uint8_t { kNone, kShift, kCtrl, kAlt };

// ---- Special keys: character code 0 and a scan code per modifier (0: no code) ----

struct SpecialRow {
  Key key;
  std::array<uint8_t, 4> scan;  // none, Shift, Ctrl, Alt
};

constexpr SpecialRow kSpecialKeys[] = {
    {Key::F1, {59, 84, 94, 104}},     {Key::F2, {60, 85, 95, 105}},
    {Key::F3, {61, 86, 96, 106}},     {Key::F4, {62, 87, 97, 0}},  // Alt+F4 ends the program first
    {Key::F5, {63, 88, 98, 108}},     {Key::F6, {64, 89, 99, 109}},
    {Key::F7, {65, 90, 100, 110}},    {Key::F8, {66, 91, 101, 111}},
    {Key::F9, {67, 92, 102, 112}},    {Key::F10, {68, 93, 103, 113}},
    {Key::F11, {133, 133, 137, 139}}, {Key::F12, {134, 134, 138, 140}},
    {Key::Home, {71, 71, 119, 151}},  {Key::Up, {72, 72, 141, 152}},
    {Key::PageUp, {73, 73, 132, 153}}, {Key::Left, {75, 75, 115, 155}},
    {Key::Right, {77, 77, 116, 157}}, {Key::End, {79, 79, 117, 159}},
    {Key::Down, {80, 80, 145, 160}},  {Key::PageDown, {81, 81, 118, 161}},
    {Key::Insert, {82, 82, 146, 162}}, {Key::Delete, {83, 83, 147, 163}},
};

constexpr int special_index(Key key) { return static_cast<int>(key) - static_cast<int>(Key::F1); }

constexpr bool special_rows_in_key_order() {
  for (int i = 0; i < static_cast<int>(std::size(kSpecialKeys)); ++i)
    if (special_index(kSpecialKeys[i].key) != i) return false;
  return true;
}
static_assert(special_rows_in_key_order(), "rows are indexed by their Key");

// ---- Keys of a US keyboard that type a character ----

// One cell of a column: a pair of bytes, the character as typed beside the key's scan code, or none.
struct Cell {
  enum Kind : uint8_t { Pair, AsTyped, NoCode } kind;
  uint8_t character = 0, scan = 0;
};
constexpr Cell T{Cell::AsTyped};
constexpr Cell N{Cell::NoCode};
constexpr Cell P(int character, int scan) {
  return {Cell::Pair, static_cast<uint8_t>(character), static_cast<uint8_t>(scan)};
}

struct CharRow {
  char plain, shifted;  // the key's two characters (the same for keys without a shifted one)
  uint8_t scan;
  std::array<Cell, 4> cells;  // none, Shift, Ctrl, Alt
};

constexpr CharRow kCharKeys[] = {
    {'\b', '\b', 14, {T, T, P(8, 14), P(0, 14)}},
    {'\t', '\t', 15, {T, P(0, 15), P(9, 15), N}},
    // Ctrl reaches this row only from a typed 10 (a typed 13 is Ctrl+M), and keeps the 10.
    {'\r', '\r', 28, {T, T, T, N}},  // Alt+Enter changes the presentation first
    {'\x1b', '\x1b', 1, {T, T, P(27, 1), N}},
    {' ', ' ', 57, {T, T, P(32, 57), N}},
    {'1', '!', 2, {T, T, N, P(0, 120)}},
    {'2', '@', 3, {T, T, P(0, 3), P(0, 121)}},
    {'3', '#', 4, {T, T, N, P(0, 122)}},
    {'4', '$', 5, {T, T, N, P(0, 123)}},
    {'5', '%', 6, {T, T, N, P(0, 124)}},
    {'6', '^', 7, {T, T, P(30, 7), P(0, 125)}},
    {'7', '&', 8, {T, T, N, P(0, 126)}},
    {'8', '*', 9, {T, T, N, P(0, 127)}},
    {'9', '(', 10, {T, T, N, P(0, 128)}},
    {'0', ')', 11, {T, T, N, P(0, 129)}},
    {'-', '_', 12, {T, T, P(31, 12), P(0, 130)}},
    {'=', '+', 13, {T, T, N, P(0, 131)}},
    {'[', '{', 26, {T, T, P(27, 26), P(0, 26)}},
    {']', '}', 27, {T, T, P(29, 27), P(0, 27)}},
    {'\\', '|', 43, {T, T, P(28, 43), P(0, 43)}},
    {';', ':', 39, {T, T, N, P(0, 39)}},
    {'\'', '"', 40, {T, T, N, P(0, 40)}},
    {'`', '~', 41, {T, T, N, P(0, 41)}},
    {',', '<', 51, {T, T, N, P(0, 51)}},
    {'.', '>', 52, {T, T, N, P(0, 52)}},
    {'/', '?', 53, {T, T, N, P(0, 53)}},
};

// Scan codes of the letter keys a to z (PC scan code set 1).
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

struct CharTable {
  std::array<CharRow, 128> rows{};
  std::array<bool, 128> known{};
};

// Every ASCII character of a US keyboard, indexed by character; letters Ctrl 1..26, Alt 0 and scan.
constexpr CharTable make_char_table() {
  CharTable table;
  auto put = [&table](char c, const CharRow& row) {
    table.rows[static_cast<uint8_t>(c)] = row;
    table.known[static_cast<uint8_t>(c)] = true;
  };
  for (const CharRow& row : kCharKeys) {
    put(row.plain, row);
    put(row.shifted, row);
  }
  for (int i = 0; i < 26; ++i) {
    const CharRow row{static_cast<char>('a' + i), static_cast<char>('A' + i), kLetterScan[i],
                      {T, T, P(i + 1, kLetterScan[i]), P(0, kLetterScan[i])}};
    put(row.plain, row);
    put(row.shifted, row);
  }
  return table;
}

constexpr CharTable kCharTable = make_char_table();

Column column_of(Modifiers held) {
  if (held.alt) return kAlt;  // Ctrl and Alt together count as Alt
  if (held.ctrl) return kCtrl;
  if (held.shift) return kShift;
  return kNone;
}

std::optional<KeyCode> special_code(Key key, Column column) {
  const uint8_t scan = kSpecialKeys[special_index(key)].scan[column];
  if (scan == 0) return std::nullopt;
  return KeyCode{0, scan};
}

}  // namespace

std::optional<KeyCode> look_up_key(const KeyEvent& key, Modifiers held) {
  const Column column = column_of(held);
  if (key.key >= Key::F1 && key.key <= Key::Delete) return special_code(key.key, column);
  if (key.key != Key::Character) return std::nullopt;  // modifiers, locks, unreported keys

  const uint32_t typed = key.character;
  if (typed == 127) return special_code(Key::Delete, column);
  uint32_t c = typed;
  if (held.ctrl) {
    // Ctrl turns letters into control characters; read them back as the keys that typed them.
    if (typed == 10) c = '\r';
    else if (typed >= 1 && typed <= 26) c = 'a' + typed - 1;
  }
  if (c >= 128 || !kCharTable.known[c]) return KeyCode{static_cast<uint8_t>(typed & 0xFF), 0};

  const CharRow& row = kCharTable.rows[c];
  const Cell& cell = row.cells[column];
  switch (cell.kind) {
    case Cell::Pair:
      return KeyCode{cell.character, cell.scan};
    case Cell::AsTyped:
      return KeyCode{static_cast<uint8_t>(typed), row.scan};
    case Cell::NoCode:
      break;
  }
  return std::nullopt;
}

// ---- KeyBuffer ----

bool KeyBuffer::push(KeyCode code) {
  const uint8_t tail = tail_.load(std::memory_order_relaxed);
  const uint8_t next = (tail + 1) % kSlots;
  if (next == head_.load(std::memory_order_acquire)) return false;  // 15 keys wait: the new one is lost
  slots_[tail] = code;
  tail_.store(next, std::memory_order_release);
  return true;
}

std::optional<KeyCode> KeyBuffer::pop() {
  const uint8_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
  const KeyCode code = slots_[head];
  head_.store((head + 1) % kSlots, std::memory_order_release);
  return code;
}

int KeyBuffer::size() const {
  return (tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire) + kSlots) % kSlots;
}

}  // namespace dovrin
