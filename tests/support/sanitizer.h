// TEVO_UNDER_ASAN: set in a build with the address sanitizer, whose shadow
// memory needs more address space than the tests' memory limits allow.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TEVO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEVO_UNDER_ASAN 1
#endif
#endif
