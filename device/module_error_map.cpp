/*
 * Translates a module status or transport code into a PTResult. Codes already in the library's
 * range pass unchanged, listed single codes get their own result, and three communication ranges
 * collapse into one result. Anything else, zero included, becomes a general error.
 */
#include "device/module_error_map.h"

namespace {

struct lMappedCode {
  std::int32_t sFrom;
  PTResult sTo;
};

// Single codes first: they take precedence over the ranges below.
constexpr lMappedCode kSingleCodes[] = {
    {-2806, -1045},
    {-2805, -1044},
    {-2804, kPTErrNotFound},
    {-2803, kPTErrInvalidParameter},
    {-2306, kPTErrInvalidParameter},
    {-5, kPTErrInvalidParameter},
    {-2802, -1042},
    {-2410, kPTErrTimeout},
    {-2409, -1040},
    {-2402, -1005},
    {-2305, -1056},
    {-2304, -1039},
    {-2302, -1058},
    {-2223, -1055},
    {-2220, -1054},
    {-503, -1063},
    {-502, kPTErrMemoryFull},
    {-501, -1052},
    {-500, kPTErrEnrollTimeout},
    {-27, -1064},
    {-26, -1064},
    {-25, -1064},
    {-6, -1059},
};

bool InRange(std::int32_t aCode, std::int32_t aLow, std::int32_t aHigh) { return aCode >= aLow && aCode <= aHigh; }

}  // namespace

PTResult azro::device::MapModuleError(std::int32_t aCode) {
  // The library's own codes and the module's pass-through codes.
  if (InRange(aCode, -1999, -1000)) return aCode;
  // Searched before the ranges, so -2306, which lies inside -2599..-2200, yields
  // kPTErrInvalidParameter rather than kPTErrCommunication.
  for (const lMappedCode& lEntry : kSingleCodes) {
    if (lEntry.sFrom == aCode) return lEntry.sTo;
  }
  if (InRange(aCode, -3299, -3200) || InRange(aCode, -3099, -3000) || InRange(aCode, -2599, -2200)) {
    return kPTErrCommunication;
  }
  return kPTErrGeneral;
}
