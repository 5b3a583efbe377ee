// The whole life of the tool once its application object exists: one instance, the translation,
// the drive's system component, the style, the one drive, and the dialogs it needs; every dialog
// runs its own modal loop. main is only this function's caller, so that tests run it too.
#pragma once

class QMacAzroApplication;

// Always 0: another instance, the component offered for installation, an alert saying why nothing
// can be configured, the initialisation assistant, or the pass-phrase dialog and the management
// tool. Every session is closed before it returns.
int runTool(QMacAzroApplication& app);
