/*
 * Defines VIDROLDLL_EXPORT, giving symbols default visibility in every build.
 */
#pragma once

#if defined(VIDROLDLL_BUILD)
#define VIDROLDLL_EXPORT __attribute__((visibility("default")))
#else
#define VIDROLDLL_EXPORT __attribute__((visibility("default")))
#endif
