// Which thread the code runs on: widgets, alerts and the fatal path belong to the graphical one.
#pragma once

// True on the application object's thread, and wherever no application object exists yet.
bool onGuiThread();
