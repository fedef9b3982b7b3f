#pragma once
// Whether the tests run in an optimised build without sanitizers: only there
// do the time bounds of the size tests mean anything, and only there are the
// largest inputs quick enough to run.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QIR_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QIR_TEST_SANITIZED 1
#endif

#if defined(NDEBUG) && !defined(QIR_TEST_SANITIZED)
inline constexpr bool cPlainOptimizedBuild = true;
#else
inline constexpr bool cPlainOptimizedBuild = false;
#endif
