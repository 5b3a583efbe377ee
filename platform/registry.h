// The device registry as the library reads it: a tree of objects reached through integer handles.
// Each handle is one reference: whoever receives a handle gives it back with Release exactly once.
// The tree is built from the drives the current DriveHost publishes; per drive:
//   USB device node ("USB Serial Number" or "GUID")
//     driver service node (the record's service class)
//       "IOMedia" node of the whole disk ("BSD Name")
//         "IOMedia" node of each partition ("BSD Name")
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wire/registry_record.h"

namespace azro::platform::registry {

using Handle = std::uint32_t;
inline constexpr Handle kNoObject = 0;

using Value = std::variant<std::string, std::int64_t>;

enum class SearchDirection { Children, Parents };

inline constexpr std::string_view kMediaClass = "IOMedia";
inline constexpr std::string_view kUsbDeviceClass = "USBDevice";
inline constexpr std::string_view kBsdNameKey = "BSD Name";
inline constexpr std::string_view kUsbSerialKey = "USB Serial Number";
inline constexpr std::string_view kGuidKey = "GUID";

// Every object of the class, in registry order, each as a new handle. Reads the published drives afresh.
std::vector<Handle> MatchingServices(std::string_view className);
bool ConformsTo(Handle object, std::string_view className);
// Looks at the object itself, then recursively at its children (depth first) or its parents.
std::optional<Value> SearchProperty(Handle object, std::string_view key, SearchDirection direction);
std::optional<Value> OwnProperty(Handle object, std::string_view key);
// Every object below this one, depth first, each as a new handle; nullopt for an unknown handle.
// Below a driver service node they are read afresh: the media its drive presents now, none once
// the drive is no longer published.
std::optional<std::vector<Handle>> Descendants(Handle object);
// The published drive a driver service node stands for.
std::optional<wire::RegistryRecord> DriveOf(Handle service);
void Release(Handle object);

// For tests: handles given out and not yet released, and releases of handles that were not live.
std::size_t LiveHandles();
std::size_t StrayReleases();

}  // namespace azro::platform::registry
