/*
 * Turns each reading of the drive host's published drives into a tree of nodes and hands out
 * integer handles into it. A global table maps each handle to its node and to a shared pointer to
 * the whole snapshot, so a tree lives until its last handle is released. MatchingServices and
 * Descendants issue handles, the queries only look them up, and Release erases them.
 */
#include "platform/registry.h"

#include <map>
#include <memory>

#include "platform/drive_host.h"

namespace azro::platform::registry {
namespace {

struct Node {
  std::string className;
  std::map<std::string, Value, std::less<>> properties;
  const Node* parent = nullptr;
  // Children are held by unique_ptr so their addresses stay fixed as siblings are added; parent
  // pointers and issued handles point at them.
  std::vector<std::unique_ptr<Node>> children;
  const wire::RegistryRecord* drive = nullptr;  // set on the driver service node
};

// One reading of the published drives; handles keep the tree they point into alive.
struct Snapshot {
  // Filled completely before any node points into it: service nodes keep pointers to these
  // elements, which a later reallocation would invalidate.
  std::vector<wire::RegistryRecord> drives;
  Node root;
};

struct Reference {
  std::shared_ptr<const Snapshot> snapshot;
  const Node* node = nullptr;
};

std::map<Handle, Reference>& Table() {
  static std::map<Handle, Reference> table;
  return table;
}

// Counter for the next handle; Issue steps it past kNoObject and past live handles, so it may wrap
// around.
Handle gLastHandle = kNoObject;
std::size_t gStrayReleases = 0;

Node* AddChild(Node& parent, std::string_view className) {
  auto child = std::make_unique<Node>();
  child->className = className;
  child->parent = &parent;
  parent.children.push_back(std::move(child));
  return parent.children.back().get();
}

Node* AddMedia(Node& parent, const std::string& bsdName) {
  Node* media = AddChild(parent, kMediaClass);
  media->properties.emplace(kBsdNameKey, bsdName);
  return media;
}

std::shared_ptr<const Snapshot> TakeSnapshot() {
  auto snapshot = std::make_shared<Snapshot>();
  snapshot->drives = CurrentDriveHost().PublishedDrives();
  for (const auto& drive : snapshot->drives) {
    Node* usb = AddChild(snapshot->root, kUsbDeviceClass);
    if (!drive.usbSerial.empty()) usb->properties.emplace(kUsbSerialKey, drive.usbSerial);
    if (drive.guid) usb->properties.emplace(kGuidKey, *drive.guid);
    Node* service = AddChild(*usb, drive.serviceClass);
    service->drive = &drive;
    if (drive.media.empty()) continue;
    // The first media name is the whole disk, under the service; the rest are its partitions, one
    // level below. With media {sdb, sdb1, sdb2}, sdb1 and sdb2 both hang under sdb.
    Node* whole = AddMedia(*service, drive.media.front());
    for (std::size_t i = 1; i < drive.media.size(); ++i) AddMedia(*whole, drive.media[i]);
  }
  return snapshot;
}

Handle Issue(const std::shared_ptr<const Snapshot>& snapshot, const Node* node) {
  // With gLastHandle at the largest uint32 value the increment wraps to 0, which is kNoObject, so
  // the loop steps once more to 1, or further while that handle is live.
  do {
    ++gLastHandle;
  } while (gLastHandle == kNoObject || Table().contains(gLastHandle));
  Table().emplace(gLastHandle, Reference{snapshot, node});
  return gLastHandle;
}

const Reference* Find(Handle object) {
  auto it = Table().find(object);
  return it == Table().end() ? nullptr : &it->second;
}

// Visits every node below node in pre-order, depth first; node itself is not visited, so the root
// is never matched.
void Walk(const Node& node, const auto& visit) {
  for (const auto& child : node.children) {
    visit(*child);
    Walk(*child, visit);
  }
}

std::optional<Value> Own(const Node& node, std::string_view key) {
  auto it = node.properties.find(key);
  if (it == node.properties.end()) return std::nullopt;
  return it->second;
}

std::optional<Value> SearchChildren(const Node& node, std::string_view key) {
  if (auto value = Own(node, key)) return value;
  for (const auto& child : node.children) {
    if (auto value = SearchChildren(*child, key)) return value;
  }
  return std::nullopt;
}

// The same driver service in a newer reading, or null when its drive is no longer published.
const Node* SameService(const Node& service, const Snapshot& newer) {
  // Only the service nodes directly under each USB node are compared; the three fields together
  // identify the drive across readings.
  for (const auto& usb : newer.root.children) {
    for (const auto& node : usb->children) {
      if (node->drive != nullptr && node->drive->socketPath == service.drive->socketPath &&
          node->drive->genericNode == service.drive->genericNode &&
          node->drive->serviceClass == service.drive->serviceClass) {
        return node.get();
      }
    }
  }
  return nullptr;
}

}  // namespace

std::vector<Handle> MatchingServices(std::string_view className) {
  auto snapshot = TakeSnapshot();
  std::vector<Handle> handles;
  Walk(snapshot->root, [&](const Node& node) {
    if (node.className == className) handles.push_back(Issue(snapshot, &node));
  });
  return handles;
}

bool ConformsTo(Handle object, std::string_view className) {
  const Reference* reference = Find(object);
  return reference != nullptr && reference->node->className == className;
}

std::optional<Value> SearchProperty(Handle object, std::string_view key, SearchDirection direction) {
  const Reference* reference = Find(object);
  if (reference == nullptr) return std::nullopt;
  if (direction == SearchDirection::Children) return SearchChildren(*reference->node, key);
  // Parents: the node itself first, then each ancestor up to the root, which has no properties.
  for (const Node* node = reference->node; node != nullptr; node = node->parent) {
    if (auto value = Own(*node, key)) return value;
  }
  return std::nullopt;
}

std::optional<Value> OwnProperty(Handle object, std::string_view key) {
  const Reference* reference = Find(object);
  if (reference == nullptr) return std::nullopt;
  return Own(*reference->node, key);
}

std::optional<std::vector<Handle>> Descendants(Handle object) {
  const Reference* reference = Find(object);
  if (reference == nullptr) return std::nullopt;
  auto snapshot = reference->snapshot;
  const Node* from = reference->node;
  // A service's media are those its drive presents now, as in a live registry.
  if (from->drive != nullptr) {
    // The new handles share this fresh snapshot; the handle passed in keeps its own older tree
    // alive.
    snapshot = TakeSnapshot();
    from = SameService(*reference->node, *snapshot);
  }
  std::vector<Handle> handles;
  // A drive no longer published leaves from null, and the result is then an empty list, not
  // nullopt.
  if (from != nullptr) Walk(*from, [&](const Node& node) { handles.push_back(Issue(snapshot, &node)); });
  return handles;
}

std::optional<wire::RegistryRecord> DriveOf(Handle service) {
  const Reference* reference = Find(service);
  if (reference == nullptr || reference->node->drive == nullptr) return std::nullopt;
  return *reference->node->drive;
}

void Release(Handle object) {
  // Erasing drops this handle's share of its snapshot; releasing an unknown or already released
  // handle only counts as stray.
  if (Table().erase(object) == 0) ++gStrayReleases;
}

std::size_t LiveHandles() { return Table().size(); }

std::size_t StrayReleases() { return gStrayReleases; }

}  // namespace azro::platform::registry
