// What ends the program when an exception escapes everything (the application object
// catches what its handlers throw, so this is a last resort). The GNU C++ runtime's own
// handler writes the exception's type to the standard error, which a program without a
// console does not have, and for it links in a demangler of some 45 KiB. This one ends
// the program as that one does after writing, so the system's error reporting sees the
// same abort.
#include <cstdlib>

#if defined(__GLIBCXX__)
// The runtime's own name, which this definition takes the place of.
namespace __gnu_cxx {
void __verbose_terminate_handler();  // NOLINT(bugprone-reserved-identifier): the runtime's own name
void __verbose_terminate_handler() { // NOLINT(bugprone-reserved-identifier): the runtime's own name
    std::abort();
}
} // namespace __gnu_cxx
#endif
