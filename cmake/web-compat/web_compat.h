// Force-included into every file of the browser build (cmake/Web.cmake): the C++20 library parts
// that Emscripten 3.1.6's libc++ lacks, on the compiler's own builtins.
#pragma once
#include <type_traits>
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

// Floating-point std::from_chars (libc++ 14 has only the integer ones), with its rules: no
// leading space or '+', no "0x" prefix, the C locale's '.', out-of-range reported, not clamped.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
namespace std {
namespace web_compat {
template <class T>
from_chars_result parseFloat(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == ' ' || *p == '\t' || *p == '\n' || *p == '+') return {first, errc::invalid_argument};
    string text(first, last);
    // Hexadecimal floats are not the general format: only the "0" before an 'x' counts.
    if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) text.resize(static_cast<size_t>(p - first) + 1);
    char* end = nullptr;
    errno = 0;
    const double parsed = strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE || (is_same_v<T, float> && (parsed > 3.402823466e38 || parsed < -3.402823466e38))) {
        return {stop, errc::result_out_of_range};
    }
    value = static_cast<T>(parsed);
    return {stop, errc()};
}
}  // namespace web_compat
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return web_compat::parseFloat(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return web_compat::parseFloat(first, last, value);
}
}  // namespace std
