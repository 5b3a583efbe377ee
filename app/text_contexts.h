// Classes that exist only to give texts their translation context.
#pragma once

#include <QCoreApplication>

// The sensor messages of the fingerprint module.
class azrodevicetext {
  Q_DECLARE_TR_FUNCTIONS(azrodevicetext)
};

// The names of rights and fingers.
class azrousertext {
  Q_DECLARE_TR_FUNCTIONS(azrousertext)
};
