// Keys: the codes under each modifier, the buffer of 15, and the platform's own keys before them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/host_headless/headless_host.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace dovrin {
namespace {

// Builds a typed character as an event. The caller gives the code that arrives with the modifiers
// held, so Shift+A is ch('Q')-style, already a capital, and Ctrl+A may be ch(1).
KeyEvent ch(uint32_t c) { return {Key::Character, c}; }
// Builds a key that types no character. Its character field stays 0, so only the key itself tells
// such events apart.
KeyEvent key(Key k) { return {k, 0}; }

// Makes an expected code from numbers. A plain string literal would end at its first zero byte,
// but bytes({0, 72}) keeps both bytes and has length 2. Values above 127 go through the cast to
// char, so 228 compares equal to the same byte read from the buffer.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// Each test gets a fresh host and platform, so the buffer, the held keys and any pause start out
// empty. Time is the host's own simulated clock, which moves when something yields or advances it,
// and this lets the tests compare times exactly.
struct KeysTest : ::testing::Test {
  HeadlessHost host;
  Platform p{host};
  KeysTest() { host.attach(p); }

  // Holds the modifiers, presses and releases the key, lets the modifiers go.
  void press(const KeyEvent& k, const std::vector<Key>& modifiers = {}) {
    // The modifiers go down before the key because a code depends on what is held at the key-down.
    // They are let go afterwards, so the next press starts with none held.
    for (Key m : modifiers) p.key_down(key(m));
    p.key_down(k);
    p.key_up(k);
    for (Key m : modifiers) p.key_up(key(m));
  }
  // Empties the buffer, closing each key with "|" so that a two-byte code cannot be mistaken for
  // two keys: Shift+Tab then Tab reads as 0, 15, "|", 9, "|". An empty read ends the loop, and
  // every read also lets the clock move on.
  std::string read_all() {
    std::string s;
    for (std::string k = p.read_key_string(); !k.empty(); k = p.read_key_string()) s += k + "|";
    return s;
  }
};

// One key press and its result. `what` is only printed on failure, since many of the expected
// strings are unreadable bytes.
struct LookupCase {
  const char* what;
  std::vector<Key> modifiers;
  KeyEvent key;
  std::string expected;  // what read_key_string gives; empty when the key gives no code
};

TEST_F(KeysTest, CodesUnderEachModifier) {
  using K = Key;
  // A code is either one byte, the character, or two bytes, a zero and a second number. Some keys
  // appear twice because the character that arrives can differ: Ctrl+H comes as 8 or as 'h', and
  // both must read as 8. Where Ctrl and Alt are both held, Alt decides. A typed 0 gives a string
  // of one zero byte, which is not the empty string that means no key.
  const std::vector<LookupCase> cases = {
      {"Esc", {}, ch(27), bytes({27})},
      {"Ctrl+Esc", {K::LeftCtrl}, ch(27), bytes({27})},
      {"Alt+Esc", {K::LeftAlt}, ch(27), ""},
      {"Enter", {}, ch(13), bytes({13})},
      {"Backspace", {}, ch(8), bytes({8})},
      {"Alt+Backspace", {K::RightAlt}, ch(8), bytes({0, 14})},
      {"Tab", {}, ch(9), bytes({9})},
      {"Shift+Tab", {K::LeftShift}, ch(9), bytes({0, 15})},
      {"Ctrl+Tab", {K::LeftCtrl}, ch(9), bytes({9})},
      {"Alt+Tab", {K::LeftAlt}, ch(9), ""},
      {"Space", {}, ch(' '), " "},
      {"Alt+Space", {K::LeftAlt}, ch(' '), ""},
      {"Up", {}, key(K::Up), bytes({0, 72})},
      {"Ctrl+Up", {K::RightCtrl}, key(K::Up), bytes({0, 141})},
      {"F1 untrapped", {}, key(K::F1), bytes({0, 59})},
      {"Shift+F1", {K::RightShift}, key(K::F1), bytes({0, 84})},
      {"F2", {}, key(K::F2), bytes({0, 60})},
      {"F4", {}, key(K::F4), bytes({0, 62})},
      {"Ctrl+F4", {K::LeftCtrl}, key(K::F4), bytes({0, 97})},
      {"Ctrl+F10", {K::LeftCtrl}, key(K::F10), bytes({0, 103})},
      {"Shift+F11", {K::LeftShift}, key(K::F11), bytes({0, 133})},
      {"Alt+F12", {K::LeftAlt}, key(K::F12), bytes({0, 140})},
      {"Ctrl+Page Up", {K::LeftCtrl}, key(K::PageUp), bytes({0, 132})},
      {"Alt+Home", {K::LeftAlt}, key(K::Home), bytes({0, 151})},
      {"Ctrl+Alt+Insert counts as Alt", {K::LeftCtrl, K::LeftAlt}, key(K::Insert), bytes({0, 162})},
      {"letter", {}, ch('q'), "q"},
      {"capital", {K::LeftShift}, ch('Q'), "Q"},
      {"Ctrl+H typed as 8", {K::LeftCtrl}, ch(8), bytes({8})},
      {"Ctrl+H typed as h", {K::LeftCtrl}, ch('h'), bytes({8})},
      {"Ctrl+M typed as 13", {K::LeftCtrl}, ch(13), bytes({13})},
      {"Ctrl with a typed 10", {K::LeftCtrl}, ch(10), bytes({10})},
      {"a typed 10 alone", {}, ch(10), bytes({10})},
      {"Ctrl+Shift+A", {K::LeftCtrl, K::LeftShift}, ch(1), bytes({1})},
      {"Alt+a", {K::LeftAlt}, ch('a'), bytes({0, 30})},
      {"Alt+Shift+Z", {K::LeftAlt, K::LeftShift}, ch('Z'), bytes({0, 44})},
      {"Ctrl+Alt+A typed as 1", {K::LeftCtrl, K::RightAlt}, ch(1), bytes({0, 30})},
      {"Alt+1", {K::LeftAlt}, ch('1'), bytes({0, 120})},
      {"Alt+9", {K::LeftAlt}, ch('9'), bytes({0, 128})},
      {"Alt+0", {K::LeftAlt}, ch('0'), bytes({0, 129})},
      {"Alt+!", {K::LeftAlt, K::LeftShift}, ch('!'), bytes({0, 120})},
      {"Alt+)", {K::LeftAlt, K::LeftShift}, ch(')'), bytes({0, 129})},
      {"Ctrl+2", {K::LeftCtrl}, ch('2'), bytes({0, 3})},
      {"Ctrl+@", {K::LeftCtrl, K::LeftShift}, ch('@'), bytes({0, 3})},
      {"Ctrl+6", {K::LeftCtrl}, ch('6'), bytes({30})},
      {"Ctrl+^", {K::LeftCtrl, K::LeftShift}, ch('^'), bytes({30})},
      {"Ctrl+1", {K::LeftCtrl}, ch('1'), ""},
      {"Ctrl+-", {K::LeftCtrl}, ch('-'), bytes({31})},
      {"Alt+-", {K::LeftAlt}, ch('-'), bytes({0, 130})},
      {"Alt+=", {K::LeftAlt}, ch('='), bytes({0, 131})},
      {"Ctrl+=", {K::LeftCtrl}, ch('='), ""},
      {"Ctrl+[", {K::LeftCtrl}, ch('['), bytes({27})},
      {"Ctrl+]", {K::LeftCtrl}, ch(']'), bytes({29})},
      {"Ctrl+backslash", {K::LeftCtrl}, ch('\\'), bytes({28})},
      {"Alt+{", {K::LeftAlt, K::LeftShift}, ch('{'), bytes({0, 26})},
      {"Alt+;", {K::LeftAlt}, ch(';'), bytes({0, 39})},
      {"Alt+/", {K::LeftAlt}, ch('/'), bytes({0, 53})},
      {"Ctrl+/", {K::LeftCtrl}, ch('/'), ""},
      {"tilde", {K::LeftShift}, ch('~'), "~"},
      {"a typed 127 is Delete", {}, ch(127), bytes({0, 83})},
      {"Ctrl with a typed 127", {K::LeftCtrl}, ch(127), bytes({0, 147})},
      {"Alt+Delete", {K::LeftAlt}, key(K::Delete), bytes({0, 163})},
      {"a-umlaut", {}, ch(228), bytes({228})},
      {"Alt+a-umlaut", {K::LeftAlt}, ch(228), bytes({228})},
      {"Ctrl+a-umlaut", {K::LeftCtrl}, ch(228), bytes({228})},
      {"beyond Latin-1: the low eight bits", {}, ch(0x1E4), bytes({0xE4})},
      {"a control code without a key", {}, ch(30), bytes({30})},
      {"a typed 0 is both bytes zero", {}, ch(0), bytes({0})},
      {"Shift alone", {}, key(K::LeftShift), ""},
      {"Caps Lock on", {}, key(K::CapsLock), ""},
      {"Num Lock on", {}, key(K::NumLock), ""},
      {"an unreported key", {}, key(K::Other), ""},
  };
  // The cases share one platform. They stay independent because press() releases everything and
  // the second read proves that nothing is left over, not even from the modifiers' own key-downs.
  for (const LookupCase& c : cases) {
    press(c.key, c.modifiers);
    EXPECT_EQ(p.read_key_string(), c.expected) << c.what;
    EXPECT_EQ(p.read_key_string(), "") << c.what << ": one key at most";
  }
}

TEST_F(KeysTest, AltLettersGiveTheirScanCodes) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // Listed in the order of the alphabet, not of the keyboard: index 0 is 'a' with 30, index 25 is
  // 'z' with 44.
  const int scan[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (size_t i = 0; i < letters.size(); ++i) {
    press(ch(letters[i]), {Key::LeftAlt});
    EXPECT_EQ(p.read_key_string(), bytes({0, scan[i]})) << letters[i];
    // With Ctrl a letter arrives as its place in the alphabet, 1 for 'a' to 26 for 'z'. The run
    // passes through 8, 9, 10 and 13, which Backspace, Tab and Enter also use, and these must come
    // out unchanged.
    press(ch(static_cast<uint32_t>(i + 1)), {Key::LeftCtrl});
    EXPECT_EQ(p.read_key_string(), bytes({static_cast<int>(i + 1)})) << "Ctrl+" << letters[i];
  }
}

// Calls look_up_key directly, because read_key_string shows only the character when there is one
// and would hide a wrong scan code. The same character can belong to different keys: 13 alone has
// scan code 28, but 13 with Ctrl has 50, the code of M. The empty results are for combinations
// that put nothing in the buffer.
TEST_F(KeysTest, TheBytesBesideACharacterAreTheKeysScanCode) {
  const struct {
    KeyEvent key;
    Modifiers held;
    std::optional<KeyCode> expected;
  } cases[] = {
      {ch('a'), {}, KeyCode{'a', 30}},
      {ch('A'), {.shift = true}, KeyCode{'A', 30}},
      {ch('@'), {.shift = true}, KeyCode{'@', 3}},
      {ch(13), {}, KeyCode{13, 28}},
      {ch(10), {.ctrl = true}, KeyCode{10, 28}},  // read as Ctrl+Enter
      {ch(13), {.ctrl = true}, KeyCode{13, 50}},  // read as Ctrl+M
      {ch(27), {}, KeyCode{27, 1}},
      {ch(228), {.alt = true}, KeyCode{228, 0}},
      {ch('6'), {.ctrl = true}, KeyCode{30, 7}},
      {key(Key::F4), {.alt = true}, std::nullopt},
      {ch(13), {.alt = true}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(look_up_key(c.key, c.held), c.expected) << c.key.character;
}

TEST_F(KeysTest, SixteenthKeyIsLostAndFitsAfterARead) {
  for (char c = 'a'; c <= 'p'; ++c) press(ch(c));  // 16 keys
  // A full buffer drops the newest key, not the oldest: 'p' is gone and 'a' is still first.
  EXPECT_EQ(p.input().keys_waiting(), 15);
  EXPECT_EQ(p.read_key_string(), "a");
  press(ch('z'));
  EXPECT_EQ(read_all(), "b|c|d|e|f|g|h|i|j|k|l|m|n|o|z|");
  // The ring wraps: fill it again across the end of the slots.
  for (char c = 'A'; c <= 'Q'; ++c) press(ch(c), {Key::LeftShift});
  // 'A' to 'Q' are 17 keys, so 'P' and 'Q' are lost. The order must hold although the keys no
  // longer start at the slot where the first round began.
  EXPECT_EQ(read_all(), "A|B|C|D|E|F|G|H|I|J|K|L|M|N|O|");
}

TEST_F(KeysTest, ReadingYieldsOnEveryCallAndKeyUpAddsNothing) {
  const int64_t start = host.now_us();
  EXPECT_EQ(p.read_key_string(), "");
  // Even a read that finds nothing yields once, so a loop that polls for a key lets time pass.
  EXPECT_EQ(host.now_us(), start + host.yield_us);
  p.key_down(ch('x'));
  p.key_up(ch('x'));
  p.key_up(ch('y'));
  EXPECT_EQ(p.read_key_string(), "x");
  EXPECT_EQ(p.read_key_string(), "");
  // Three reads since the start make three yields. The key events between them take no time, and
  // the key-up of 'y', which was never down, adds no key.
  EXPECT_EQ(host.now_us(), start + 3 * host.yield_us);
}

TEST_F(KeysTest, NothingIsReadWhileAnErrorIsPendingButTheCallStillYields) {
  // The key is pressed before the error is raised, so the test can show that the pending error
  // holds it back without losing it.
  press(ch('x'));
  p.steps().raise_runtime_error(62);
  const int64_t start = host.now_us();
  EXPECT_EQ(p.read_key_string(), "");
  EXPECT_EQ(host.now_us(), start + host.yield_us);
  EXPECT_EQ(p.input().keys_waiting(), 1);
  p.step(8);  // the report, answered Yes
  EXPECT_EQ(p.read_key_string(), "x");
}

TEST_F(KeysTest, ScriptedKeysArriveWhileTheGamePolls) {
  host.type(5, 'n');
  host.press(7, key(Key::Up));
  // The reads themselves move the clock, which is what brings the scripted keys at 5 and 7 ms and
  // ends the loop at 30. Empty reads add nothing to the text.
  std::string got;
  while (host.now_ms() < 30) got += p.read_key_string();
  EXPECT_EQ(got, bytes({'n', 0, 72}));
}

TEST_F(KeysTest, ModifiersTakeEffectAtTheirKeyDownAndEndAtTheirKeyUp) {
  // The two Shift keys are tracked apart. Letting the left one go must not end Shift while the
  // right one is down, so the first Tab reads as 0, 15 and the second as 9.
  p.key_down(key(Key::LeftShift));
  p.key_down(key(Key::RightShift));
  p.key_up(key(Key::LeftShift));
  press(ch(9));  // the right Shift is still down
  p.key_up(key(Key::RightShift));
  press(ch(9));
  EXPECT_EQ(read_all(), bytes({0, 15}) + "|" + bytes({9}) + "|");
}

TEST_F(KeysTest, KeysHeldAtStartAreEnteredWithoutProcessing) {
  // Left Alt is never released here, so the 'x' typed below is read as Alt+X, which gives 0 and
  // 45.
  p.input().enter_held_key(Key::LeftAlt);
  p.input().enter_held_key(Key::NumLock);
  EXPECT_EQ(p.input().keys_waiting(), 0);
  EXPECT_TRUE(p.input().key_held(Key::NumLock));
  press(ch('x'));
  EXPECT_EQ(p.read_key_string(), bytes({0, 45}));
  // Entered while paused, a modifier does not end the pause the way a key-down would.
  p.key_down(key(Key::Pause));
  p.input().enter_held_key(Key::RightCtrl);
  EXPECT_TRUE(p.steps().pause_requested());
}

// ---- The platform's own keys, in their order ----

TEST_F(KeysTest, PauseIsHeldUntilAnotherKeyDownWhichIsNotSeen) {
  p.key_down(key(Key::Pause));
  EXPECT_TRUE(p.steps().pause_requested());
  p.key_up(key(Key::Pause));
  p.key_down(key(Key::Pause));  // again: still paused
  p.mouse_button(kMouseLeft, true, 5, 5);
  p.mouse_wheel(true, 5, 5);
  EXPECT_TRUE(p.steps().pause_requested()) << "mouse events end no pause";
  // Even a modifier ends the pause, and its key-down is used up by doing so.
  p.key_down(key(Key::LeftShift));
  EXPECT_FALSE(p.steps().pause_requested());
  p.key_up(key(Key::LeftShift));
  EXPECT_EQ(p.input().keys_waiting(), 0);

  const struct {
    const char* what;
    KeyEvent key;
  } enders[] = {{"letter", ch('a')}, {"Caps Lock on", key(Key::CapsLock)}, {"Esc", ch(27)},
                {"Num Lock on without Ctrl", key(Key::NumLock)}, {"F1", key(Key::F1)}};
  // Each round starts its own pause. Num Lock is among the enders because without Ctrl it must end
  // a pause, not begin one; the single read after the loop shows that no ender was put in the
  // buffer.
  for (const auto& e : enders) {
    p.key_down(key(Key::Pause));
    p.key_down(e.key);
    EXPECT_FALSE(p.steps().pause_requested()) << e.what;
    p.key_up(e.key);
  }
  EXPECT_EQ(p.read_key_string(), "");
}

TEST_F(KeysTest, NumLockOnWithCtrlPausesTheGameAtItsNextBoundary) {
  p.key_down(key(Key::LeftCtrl));
  p.key_down(key(Key::NumLock));
  EXPECT_TRUE(p.steps().pause_requested());
  p.key_up(key(Key::NumLock));  // switched off: only leaves the held keys
  EXPECT_TRUE(p.steps().pause_requested());
  // Scheduled on the simulated clock because the step below does not return while paused. With a
  // look every 10 ms the 'r' is noticed soon after 200, hence the upper bound of 220.
  host.at(200, [](Platform& q) { q.key_down(KeyEvent{Key::Character, 'r'}); });
  p.step(70);  // held here, looking every 10 ms, until the 'r'
  EXPECT_GE(host.now_ms(), 200);
  EXPECT_LT(host.now_ms(), 220);
  EXPECT_FALSE(p.steps().pause_requested());
  EXPECT_EQ(p.read_key_string(), "");
}

// The keys that end the program are recognised before the rule that any key-down ends a pause. In
// the paused cases the pause therefore stays requested to the end.
TEST_F(KeysTest, AltF4AndCtrlBreakEndTheProgramAlsoWhilePaused) {
  const struct {
    const char* what;
    std::vector<KeyEvent> downs;
    bool paused;
  } cases[] = {
      {"Alt+F4", {key(Key::LeftAlt), key(Key::F4)}, false},
      {"Alt+F4 while paused", {key(Key::RightAlt), key(Key::Pause), key(Key::F4)}, true},
      {"Ctrl+Break", {key(Key::LeftCtrl), key(Key::Break)}, false},
      {"Ctrl+Break while paused", {key(Key::LeftCtrl), key(Key::NumLock), key(Key::Break)}, true},
  };
  // Each case needs its own host and platform, since a program that has ended cannot be used for
  // the next one. The keys are left held.
  for (const auto& c : cases) {
    HeadlessHost h;
    Platform q{h};
    for (const KeyEvent& k : c.downs) q.key_down(k);
    EXPECT_TRUE(q.steps().end_requested()) << c.what;
    int steps_after = 0;
    const int status = run_headless(h, q, [&] {
      // The loop has no exit of its own, so run_headless can return only because the end request
      // stops the routine. The yield lets time pass between steps. When paused, the first step
      // never returns and the counter stays 0.
      for (;;) {
        q.step(70);
        ++steps_after;
        h.yield();
      }
    });
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(q.input().keys_waiting(), 0) << c.what;
    EXPECT_EQ(q.steps().pause_requested(), c.paused) << c.what;
    if (c.paused) {
      EXPECT_EQ(steps_after, 0) << c.what << ": held at the first boundary until the end";
    } else {
      EXPECT_GT(steps_after, 0) << c.what;
    }
  }
}

TEST_F(KeysTest, AltEnterChangesThePresentationAndNeverReachesTheBuffer) {
  press(ch(13), {Key::LeftAlt});
  press(ch(10), {Key::LeftCtrl, Key::RightAlt});  // Ctrl reads a typed 10 as Enter
  EXPECT_EQ(p.read_key_string(), "");
  EXPECT_FALSE(p.steps().end_requested());
  host.advance_us(32'000);  // the window applies the requests
  ASSERT_FALSE(host.applied_states.empty());
  EXPECT_EQ(host.display_state, DisplayState::FullScreenStretchedSmooth);
}

TEST_F(KeysTest, F1IsAnOrdinaryKeyUntilTheTrapIsArmed) {
  press(key(Key::F1));
  EXPECT_EQ(p.read_key_string(), bytes({0, 59}));

  // Switching the trap on is not enough: until a routine is set, F1 still goes to the buffer.
  p.set_key_event_state(1, TrapState::On);
  press(key(Key::F1));  // on, but no routine yet
  EXPECT_EQ(p.read_key_string(), bytes({0, 59}));

  int runs = 0;
  p.set_key_event_handler(1, [&] { ++runs; });
  p.key_down(key(Key::F1));
  p.key_down(key(Key::F1));  // repeats of a held key
  p.key_down(key(Key::F1));
  p.key_up(key(Key::F1));
  press(key(Key::F1), {Key::LeftAlt, Key::LeftCtrl});  // whatever modifiers are held
  // Three key-downs of the held key and one with Alt and Ctrl make 4; key-ups do not count. The
  // routine does not run at the key-down but at the next step, once for each pending event.
  EXPECT_EQ(p.steps().traps().pending(1), 4);
  EXPECT_EQ(p.input().keys_waiting(), 0);
  p.step(70);
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(p.read_key_string(), "");

  p.set_key_event_state(1, TrapState::Stopped);
  press(key(Key::F1));
  press(key(Key::F1));
  // While stopped, the trap keeps F1 out of the buffer but remembers only that it was pressed, so
  // two presses leave 1 pending, where the active trap above counted each one.
  EXPECT_EQ(p.steps().traps().pending(1), 1);
  EXPECT_EQ(p.read_key_string(), "");
}

}  // namespace
}  // namespace dovrin
