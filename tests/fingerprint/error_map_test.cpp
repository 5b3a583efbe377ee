// Every code the error map lists, and the edges of its ranges.
#include <gtest/gtest.h>

#include "device/PTResult.h"
#include "device/module_error_map.h"

namespace {

struct MapCase {
  std::int32_t from;
  PTResult to;
};

TEST(PTErrorMap, ListedCodes) {
  const MapCase cases[] = {
      {-2806, -1045}, {-2805, -1044}, {-2804, -1043}, {-2803, -1004}, {-2306, -1004}, {-5, -1004},
      {-2802, -1042}, {-2410, -1041}, {-2409, -1040}, {-2402, -1005}, {-2305, -1056}, {-2304, -1039},
      {-2302, -1058}, {-2223, -1055}, {-2220, -1054}, {-503, -1063},  {-502, -1038},  {-501, -1052},
      {-500, -1050},  {-27, -1064},   {-26, -1064},   {-25, -1064},   {-6, -1059},
  };
  for (const MapCase& c : cases) EXPECT_EQ(azro::device::MapModuleError(c.from), c.to) << c.from;
}

TEST(PTErrorMap, RangesAndTheirEdges) {
  const MapCase cases[] = {
      // Passed on unchanged.
      {-1000, -1000},
      {-1006, -1006},
      {-1009, -1009},
      {-1051, -1051},
      {-1999, -1999},
      {-1041, -1041},
      {-1057, -1057},
      // Either side of the pass-through range.
      {-999, -1001},
      {-2000, -1001},
      // The three communication ranges, edges included.
      {-3299, -1057},
      {-3200, -1057},
      {-3300, -1001},
      {-3199, -1001},
      {-3099, -1057},
      {-3000, -1057},
      {-3100, -1001},
      {-2999, -1001},
      {-2599, -1057},
      {-2200, -1057},
      {-2600, -1001},
      {-2199, -1001},
      // Listed codes inside those ranges keep their own targets.
      {-2410, -1041},
      {-2220, -1054},
      {-2306, -1004},
      // Neighbours of single codes.
      {-2807, -1001},
      {-2801, -1001},
      {-504, -1001},
      {-499, -1001},
      {-28, -1001},
      {-24, -1001},
      {-7, -1001},
      {-4, -1001},
      {-1, -1001},
      // Positive codes.
      {5, -1001},
      {1, -1001},
      {32767, -1001},
  };
  for (const MapCase& c : cases) EXPECT_EQ(azro::device::MapModuleError(c.from), c.to) << c.from;
}

}  // namespace
