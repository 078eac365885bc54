#include "platform/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QValidator>

namespace platform {
namespace {

QWidget* shownParent(QWidget* parent) {
    return parent != nullptr && parent->isVisible() ? parent : nullptr;
}

// While a box is open, drops the key presses that began before it appeared: the repeats of a
// key held down from before, and the release of such a key. A key pressed afresh passes.
class FreshKeysOnly : public QObject {
  public:
    explicit FreshKeysOnly(QWidget* box) : box_(box) { qApp->installEventFilter(this); }
    ~FreshKeysOnly() override { qApp->removeEventFilter(this); }
    FreshKeysOnly(const FreshKeysOnly&) = delete;
    FreshKeysOnly& operator=(const FreshKeysOnly&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != box_)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyPress) {
            if (key->isAutoRepeat() && !pressedHere_.contains(key->key()))
                return true;
            pressedHere_.insert(key->key());
            return false;
        }
        if (type == QEvent::KeyRelease)
            return !key->isAutoRepeat() && !pressedHere_.contains(key->key());
        return key->isAutoRepeat() && !pressedHere_.contains(key->key());
    }

  private:
    QWidget* box_;
    QSet<int> pressedHere_;
};

// Refuses any text with a control character (C0, DEL or C1) in it.
class UnaRiga final : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (const QChar c : input) {
            const char16_t u = c.unicode();
            if (u < 0x20 || (u >= 0x7F && u < 0xA0))
                return Invalid;
        }
        return Acceptable;
    }
};

} // namespace

QString QtDialogs::inputBox(QWidget* parent, const QString& prompt, const QString& title) {
    QInputDialog box(shownParent(parent));
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    // A one-line box: a paste or an input method brings no line break or other control
    // character into it.
    if (auto* line = box.findChild<QLineEdit*>())
        line->setValidator(new UnaRiga(line));
    const FreshKeysOnly fresh(&box);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

void QtDialogs::messageBox(QWidget* parent, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, shownParent(parent));
    box.setTextFormat(Qt::PlainText);
    const FreshKeysOnly fresh(&box);
    box.exec();
}

} // namespace platform
