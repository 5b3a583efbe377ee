/*
 * Shared helpers that give the forms one look: object naming and the metal background, sizing that
 * allows for wrapped text, three fonts with fallback families, white sunken panels and their
 * labels, button sizes, and zero-margin page layouts. Forms call beginForm first, build their
 * widgets with the helpers, and call sizeForm once the layout is complete.
 */
#include "app/forms/form_conventions.h"

#include "app/pictures.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>
#include <mutex>

namespace {

// Font sizes were designed on a screen where a point is a pixel; pixel sizes keep the designed
// proportions of text and forms on any screen.
constexpr int bodyPixels = 11;
// Used for standard-size buttons; smaller buttons take the body size.
constexpr int largePixels = 13;
constexpr int passPhrasePixels = 12;

const QString bodyFamily = QStringLiteral("Lucida Grande");
const QString fixedFamily = QStringLiteral("Monaco CE");

// Registers fallback families for the two designed fonts once per process, on the first formFont
// call, so a system without them picks a similar sans or monospace face.
void installFontSubstitutes() {
  static std::once_flag once;
  std::call_once(once, [] {
    QFont::insertSubstitutions(bodyFamily, {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(fixedFamily, {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")});
  });
}

}  // namespace

void beginForm(QWidget* form, const char* className, const QString& name, BackgroundOrigin origin) {
  // An empty name falls back to the class name, for example EncryptModePage.
  form->setObjectName(name.isEmpty() ? QString::fromLatin1(className) : name);

  QPalette palette = form->palette();
  // The picture goes into the Window role, which is what a widget paints when it fills its
  // background.
  palette.setBrush(QPalette::Window, QBrush(loadPixmap(QStringLiteral("bkgnd-metal.jpg"))));
  form->setPalette(palette);
  // A child widget that does not fill its background shows its ancestor's, so the picture runs
  // on from the window around it; a window always fills its own.
  form->setAutoFillBackground(origin == BackgroundOrigin::Own);
}

void sizeForm(QWidget* form, QSize designedSize) {
  // The designed size grows to at least the minimum size hint: a 436 x 262 page whose hint is 450
  // x 200 becomes 450 x 262.
  QSize size = designedSize.expandedTo(form->minimumSizeHint());
  // Word-wrapped texts need their height at that width, which the size hints leave out.
  if (QLayout* layout = form->layout(); layout && layout->hasHeightForWidth())
    size.setHeight(qMax(size.height(), layout->totalHeightForWidth(size.width())));
  form->resize(size);
}

QFont formFont(FormFont role) {
  installFontSubstitutes();
  // Only the pass-phrase role uses the fixed family. The TypeWriter hint lets a substitute
  // monospace face be chosen.
  QFont font(role == FormFont::PassPhrase ? fixedFamily : bodyFamily);
  switch (role) {
    case FormFont::Body: font.setPixelSize(bodyPixels); break;
    case FormFont::Large: font.setPixelSize(largePixels); break;
    case FormFont::PassPhrase:
      font.setPixelSize(passPhrasePixels);
      font.setStyleHint(QFont::TypeWriter);
      break;
  }
  return font;
}

void makeWhitePanel(QFrame* panel, int margin) {
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, Qt::white);
  // Base is set white as well, so anything drawn with the Base role inside the panel stays white
  // too.
  palette.setBrush(QPalette::Base, Qt::white);
  panel->setPalette(palette);
  panel->setAutoFillBackground(true);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFrameShadow(QFrame::Sunken);
  // A margin of zero or less keeps the frame's current contents margins.
  if (margin > 0) panel->setContentsMargins(margin, margin, margin, margin);
}

void makePanelText(QLabel* label) {
  // The horizontal alignment is kept and only the vertical part becomes top, so wrapped text
  // starts at the panel's top edge.
  label->setAlignment(Qt::AlignTop | (label->alignment() & Qt::AlignHorizontal_Mask));
  label->setWordWrap(true);
}

void styleFormButton(QPushButton* button, ButtonSize size) {
  // Standard buttons are 32 pixels high and use the large font; others are 29 high and use the
  // body font. The height is fixed by setting the same minimum and maximum.
  const int height = size == ButtonSize::Standard ? 32 : 29;
  button->setFont(formFont(size == ButtonSize::Standard ? FormFont::Large : FormFont::Body));
  button->setMinimumSize(80, height);
  button->setMaximumHeight(height);
}

namespace {

template <typename Layout>
Layout* newNamedPageLayout(QWidget* page) {
  auto* layout = new Layout(page);
  // The name is the page's class name plus Layout, for example EncryptModePageLayout.
  layout->setObjectName(QString::fromLatin1(page->metaObject()->className()) + QStringLiteral("Layout"));
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  return layout;
}

}  // namespace

QVBoxLayout* newPageLayout(QWidget* page) { return newNamedPageLayout<QVBoxLayout>(page); }

QGridLayout* newPageGridLayout(QWidget* page) { return newNamedPageLayout<QGridLayout>(page); }

// Fixed at 29 pixels high, whatever room the page has.
QSpacerItem* newPageFootSpacer() { return new QSpacerItem(20, 29, QSizePolicy::Minimum, QSizePolicy::Fixed); }

QLabel* newPanelLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // A 5-pixel gap between the label's frame and its text.
  label->setMargin(5);
  return label;
}

// Applies in one call the steps EncryptModePage takes by hand: margin, minimum height, white
// panel, top-aligned wrapping text.
QLabel* newPanelTextLabel(QWidget* parent, const char* name, int minimumHeight) {
  QLabel* label = newPanelLabel(parent, name);
  label->setMinimumHeight(minimumHeight);
  makeWhitePanel(label);
  makePanelText(label);
  return label;
}
