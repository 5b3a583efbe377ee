// What every form of the tool shares: construction, the brushed-metal look with white panels on
// it, fonts, button sizes and window flags.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <Qt>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// Window flags of the dialogs: top-level ones (a title bar and nothing else, no close, minimise
// or zoom control), and the tool windows opened from a page.
inline constexpr Qt::WindowFlags topLevelDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
inline constexpr Qt::WindowFlags childDialogFlags = Qt::Tool | Qt::CustomizeWindowHint;

// Where a form's background picture starts: at the form itself, or continuing the picture of
// the window it is shown in.
enum class BackgroundOrigin { Own, Ancestor };

enum class FormFont {
  Body,       // texts, labels, lists, ordinary line edits, check boxes, radio buttons
  Large,      // push buttons, step captions, a few emphasised labels
  PassPhrase  // the fields a pass phrase is typed in
};

// Steps 1 to 5 of building a form: the object name (the class name when none was given) and the
// background picture.
void beginForm(QWidget* form, const char* className, const QString& name, BackgroundOrigin origin);

// The form's size once its widgets are laid out: the designed size, larger when its contents
// need more (wrapped texts included).
void sizeForm(QWidget* form, QSize designedSize);

// The font of a role. The families are those the forms were designed with; where they are not
// installed, the toolkit substitutes the closest installed sans-serif and fixed-pitch families.
QFont formFont(FormFont role);

// A white panel laid over the metal: white, a sunken styled frame, an inner margin when given.
void makeWhitePanel(QFrame* panel, int margin = 0);
// A text label on a white panel: top-aligned, word-wrapped.
void makePanelText(QLabel* label);

enum class ButtonSize { Standard, Compact };
// Font and size of a push button: 80 wide at least, 32 high (29 for the compact lists' buttons).
void styleFormButton(QPushButton* button, ButtonSize size = ButtonSize::Standard);

// A page's top layout: no margin, spacing 6, named after the page's class ("IntroductionPageLayout").
QVBoxLayout* newPageLayout(QWidget* page);
QGridLayout* newPageGridLayout(QWidget* page);
// The fixed space at the foot of a page, below its content.
QSpacerItem* newPageFootSpacer();
// A label for text on a white panel: named, with the panel's inner margin of 5.
QLabel* newPanelLabel(QWidget* parent, const char* name);
// A text label drawn as a white panel with an inner margin of 5, its text top-aligned and
// word-wrapped.
QLabel* newPanelTextLabel(QWidget* parent, const char* name, int minimumHeight);
