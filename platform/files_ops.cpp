// files_ops.cpp -- the sequential file operations of the facade; nothing happens while an error is pending.
#include "platform/files.h"
#include "platform/platform.h"

namespace dovrin {

// False also comes back when an error is pending and files_ was not asked, so it does not prove
// the name is missing.
bool Platform::file_exists(std::string_view name) {
  if (steps_->error_pending()) return false;
  return files_->exists(name);
}

void Platform::open_file(std::string_view name, FileMode mode, int number) {
  if (steps_->error_pending()) return;
  files_->open(name, mode, number);
}

void Platform::input_string_field(int number, std::string& variable) {
  // On this path `variable` keeps whatever the caller had in it.
  if (steps_->error_pending()) return;
  files_->input_string(number, variable);
}

float Platform::input_number_field(int number) {
  // This 0 was not read from the file; only the pending error tells it from a field that holds 0.
  if (steps_->error_pending()) return 0;
  return files_->input_number(number);
}

void Platform::print_to_file(int number, std::string_view text, bool blank_after, bool line_end) {
  if (steps_->error_pending()) return;
  files_->print(number, text, blank_after, line_end);
}

void Platform::close_file(int number) {
  if (steps_->error_pending()) return;
  files_->close(number);
}

}  // namespace dovrin
