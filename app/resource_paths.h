// Where the tool finds what it carries beside the program: the "../Resources/" folder next to the
// program's own folder (in a build tree: <build>/Resources, where the build puts them).
#pragma once

#include <QString>

// The folder, ending in "/".
QString resourcesDirectory();
// Tests, whose programs live elsewhere in the build tree, name the folder; an empty text returns
// to the one beside the program.
void setResourcesDirectory(const QString& directory);

// The icon given to a newly formatted drive's volume.
QString driveIconPath();
