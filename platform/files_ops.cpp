// files_ops.cpp -- placeholder: the sequential file operations of the facade.
#include "platform/platform.h"

namespace dovrin {

bool Platform::file_exists(std::string_view) { return false; }
void Platform::open_file(std::string_view, FileMode, int) {}
void Platform::input_string_field(int, std::string&) {}
float Platform::input_number_field(int) { return 0; }
void Platform::print_to_file(int, std::string_view, bool, bool) {}
void Platform::close_file(int) {}

}  // namespace dovrin
