#pragma once
// The errors the program throws: each carries a literal, so throwing one allocates
// nothing and links in none of the C++ runtime's string code. The application's default
// error handling tells them apart.
#include <windows.h>

#include <exception>

namespace Tarn {

// An error whose text is a literal. std::runtime_error would copy it into a string, and
// its constructors link in both of the C++ runtime's string implementations (55 KiB).
class Fault : public std::exception {
public:
    explicit Fault(const char* text) noexcept : text_(text) {}
    const char* what() const noexcept override { return text_; }

private:
    const char* text_;
};

// An error that is dropped silently when it reaches the application.
class Abort : public Fault {
public:
    Abort() noexcept : Fault("Operation aborted") {}
};

// A system call that failed, with the error it left: the default error handling puts it
// into the program's language and the system's words for the error. The call is named by
// a literal.
class CallFailed : public Fault {
public:
    CallFailed(const char* call, DWORD error) noexcept : Fault(call), error_(error) {}
    DWORD Error() const { return error_; }

private:
    DWORD error_;
};

} // namespace Tarn
