#pragma once

// Whether this build runs under AddressSanitizer, for tests that shorten long runs there. GCC
// defines __SANITIZE_ADDRESS__; clang answers __has_feature instead.
namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace testsupport
