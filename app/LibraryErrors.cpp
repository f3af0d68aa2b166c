// What the C++ runtime's containers throw when asked for too much or for what is not
// there. The runtime's own versions throw std::length_error and its kin, whose
// constructors link in both of its string implementations (55 KiB of the file); these
// throw the same kinds of error where they are small, and otherwise an error with the
// same text, which the application treats as any fault of the program's own.
#include "Tarn.Faults.h"

#include <new>

#if defined(__GLIBCXX__)
// The runtime's own names, which these definitions take the place of.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl58-cpp,cert-dcl37-c,cert-dcl51-cpp)
namespace std {
void __throw_bad_alloc() {
    throw bad_alloc();
}
void __throw_bad_array_new_length() {
    throw bad_array_new_length();
}
void __throw_logic_error(const char* text) {
    throw Tarn::Fault(text);
}
void __throw_length_error(const char* text) {
    throw Tarn::Fault(text);
}
// The text is the format with its numbers left out.
void __throw_out_of_range_fmt(const char* format, ...) {
    throw Tarn::Fault(format);
}
} // namespace std
// NOLINTEND(bugprone-reserved-identifier,cert-dcl58-cpp,cert-dcl37-c,cert-dcl51-cpp)
#endif
