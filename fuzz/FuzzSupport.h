#pragma once
// What every fuzz target shares: the input as text, generated text from a character set,
// and a check that stops the run with what failed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace Fuzz {

// The bytes as text, one character each (Latin-1): a seed file reads as what it holds.
inline std::wstring Latin1(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        text.push_back(static_cast<wchar_t>(data[i]));
    return text;
}

inline std::wstring Latin1(std::string_view bytes) {
    return Latin1(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

inline std::string Narrow(std::wstring_view text) {
    std::string narrow;
    for (wchar_t c : text)
        narrow.push_back((c >= 0x20 && c < 0x7F) || c == L'\n' ? static_cast<char>(c) : '?');
    return narrow;
}

// Up to maxLength characters, each from alphabet.
inline std::wstring TextFrom(FuzzedDataProvider& input, std::wstring_view alphabet, std::size_t maxLength) {
    std::wstring text;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, maxLength);
    for (std::size_t i = 0; i < length && input.remaining_bytes() > 0; ++i)
        text.push_back(alphabet[input.ConsumeIntegralInRange<std::size_t>(0, alphabet.size() - 1)]);
    return text;
}

template <typename T, std::size_t N> const T& OneOf(FuzzedDataProvider& input, const T (&choices)[N]) {
    return choices[input.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
}

[[noreturn]] inline void Fail(const char* property, std::wstring_view detail) {
    std::fprintf(stderr, "property broken: %s\n  %s\n", property, Narrow(detail).c_str());
    std::abort();
}

} // namespace Fuzz

// A property that must hold; detail says what it was checked on.
#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::Fuzz::Fail(#condition, (detail));                                                              \
    } while (false)
