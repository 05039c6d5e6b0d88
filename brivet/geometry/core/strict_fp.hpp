// Included by the numeric cores that must round exactly as Python does: no
// fused multiply-add contraction for the rest of the translation unit.
#pragma once

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif
