// The same-content reference of the start-up benchmark: what the game's window shows, written
// as a plain Qt Widgets program would write it, with none of the game's code. The same menu
// bar, the background picture loaded from its JPEG, the 22 controls at the game's places with
// their faces, colours, captions and pictures, the first exercise fitted to its label, and
// libcanberra opened on a worker thread once the first frame is out. It reports when the
// exercise was first painted and quits; with --stay it stays up for the idle figures: it counts
// the clock down once a second, plays the four verdict sounds one after another, each with a
// verdict, the counters and a new exercise shown as the game shows them after an answer, and
// reports "sounds <played> <played>", as the game's benchmark build does after its answers.
#include "bench/paintstamp.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <canberra.h>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The client area with the background picture tiled behind the controls.
class Background : public QWidget {
  public:
    // The picture is loaded once, from the program's Qt resources, so each paint only draws it.
    explicit Background(QWidget* parent)
        : QWidget(parent), picture_(QStringLiteral(":/reference/background.jpg")) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // White goes down first, so any part the picture leaves uncovered, where it is transparent
        // or when it failed to load, shows white.
        painter.fillRect(rect(), Qt::white);
        painter.drawTiledPixmap(rect(), picture_);
    }

  private:
    QPixmap picture_;
};

// The sound device, opened and played from a thread of its own.
class Sounds {
  public:
    // The worker thread starts inside the constructor, so worker_ must stay the last member: the
    // mutex, condition, queue and flag it touches are all built before it runs.
    Sounds() : worker_([this] { run(); }) {}
    // stop_ is set under the lock so the worker's wait predicate sees it, then the thread is
    // joined; anything still queued is dropped, not played.
    ~Sounds() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        worker_.join();
    }
    // An empty path is the open request: the worker creates the context for it and plays nothing.
    void open() { post(std::string()); }
    void play(const std::string& path) { post(path); }

  private:
    // Items are appended under the lock and handled strictly in the order posted; the notify comes
    // after the lock is released.
    void post(std::string what) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(what));
        }
        wake_.notify_one();
    }
    // The context is created lazily on the first item, on this thread, and if creation fails it is
    // tried again on every later item. The lock guards only the queue: it is dropped around the
    // libcanberra calls so post never waits on the sound device.
    void run() {
        ca_context* context = nullptr;
        std::unique_lock lock(mutex_);
        for (;;) {
            // The predicate covers spurious wakeups and a notify sent before this wait began.
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // A stop request wins even over a non-empty queue.
            if (stop_)
                break;
            const std::string what = queue_.front();
            queue_.pop_front();
            lock.unlock();
            if (context == nullptr && ca_context_create(&context) == CA_SUCCESS) {
                // Asks for the "pulse" driver before the context is opened.
                ca_context_set_driver(context, "pulse");
                ca_context_open(context);
            }
            // The property list passed to ca_context_play ends with nullptr; every sound uses id
            // 1.
            if (context != nullptr && !what.empty())
                ca_context_play(context, 1, CA_PROP_MEDIA_FILENAME, what.c_str(), nullptr);
            lock.lock();
        }
        if (context != nullptr)
            ca_context_destroy(context);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    bool stop_ = false;
    std::thread worker_;
};

// Builds a face by family and pixel size; the weight is any int cast to QFont::Weight, so a raw
// value such as 900 passes straight through.
QFont face(const char* family, int pixels, int weight, bool italic = false) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

// One control as the game's window shows it: place and size in pixels, face, colours.
struct Control {
    const char* caption;
    // The starting geometry; for a control with fits set, only x and y still hold once adjustSize
    // has run.
    int x, y, width, height;
    QFont font;
    QRgb text;       // 0: black
    QRgb background; // 0: none
    bool border;
    bool centred;
    bool fits; // sized to its caption
};

// Builds one child QLabel from a Control. Colours are written 0xRRGGBB and QColor(QRgb) ignores
// the alpha byte, so they come out opaque; since 0 means default, pure black cannot be asked for
// as a background.
QLabel* label(QWidget* parent, const Control& c) {
    auto* l = new QLabel(QString::fromUtf8(c.caption), parent);
    l->setGeometry(c.x, c.y, c.width, c.height);
    l->setFont(c.font);
    l->setAlignment(c.centred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, c.text != 0 ? QColor(c.text) : QColor(Qt::black));
    // The Window colour is painted only with autoFillBackground on; labels without a background
    // let the tiled picture show through.
    if (c.background != 0) {
        palette.setColor(QPalette::Window, QColor(c.background));
        l->setAutoFillBackground(true);
    }
    l->setPalette(palette);
    if (c.border)
        l->setFrameShape(QFrame::Box);
    // Runs after font, text and frame are set, so the size comes from them; the verdict label, for
    // example, starts at 1x5 and grows to its text.
    if (c.fits)
        l->adjustSize();
    return l;
}

// Every button sits at y 312 with a size of 121x73 and text under a 32x32 icon; only x, caption,
// face, colour and icon differ.
QToolButton* button(QWidget* parent, const char* caption, int x, const QFont& font, QRgb colour,
                    const QIcon& icon) {
    auto* b = new QToolButton(parent);
    b->setText(QString::fromUtf8(caption));
    b->setGeometry(x, 312, 121, 73);
    b->setFont(font);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(32, 32));
    b->setIcon(icon);
    QPalette palette = b->palette();
    palette.setColor(QPalette::Button, QColor(colour));
    b->setPalette(palette);
    b->setAutoFillBackground(true);
    return b;
}

} // namespace

int main(int argc, char* argv[]) {
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    QApplication app(argc, argv);
    // Keeps the menu bar inside the window instead of a platform's global bar, so the window's
    // frame includes it.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // The result is not checked; when the file is absent, Qt matches the button face by its own
    // font substitution.
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Gioca con le quorvani"));
    QMenu* scuola = window.menuBar()->addMenu(QStringLiteral("&Scuola"));
    scuola->addAction(QStringLiteral("Quorvani: espressioni con le parentesi per la scuola"));
    scuola->addSeparator();
    QAction* lavagna = scuola->addAction(QStringLiteral("La &lavagna"));
    lavagna->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    lavagna->setCheckable(true);
    scuola->addAction(QStringLiteral("&Progressi e classifica..."));
    scuola->addSeparator();
    scuola->addAction(QStringLiteral("&Impostazioni..."));
    scuola->addAction(QStringLiteral("&Come si gioca"))->setShortcut(QKeySequence(Qt::Key_F1));
    scuola->addAction(QStringLiteral("Informazioni su Gioca con le quorvani"));
    scuola->addAction(QStringLiteral("Stampa una &scheda..."));
    scuola->addSeparator();
    QAction* quit = scuola->addAction(QStringLiteral("&Chiudi il gioco"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, &window, &QWidget::close);
    // Each menu action is added to the window too, so its shortcut fires while the menu is closed.
    for (QAction* a : scuola->actions())
        window.addAction(a);
    // These two menu bar entries are plain actions with no menu under them.
    window.menuBar()->addAction(QStringLiteral("Nuovo gioco"));
    window.menuBar()->addAction(QStringLiteral("\u00A9 Quorvani, gioco libero per la scuola"));

    auto* client = new Background(&window);
    // A fixed 640x474 client; with the layout's SetFixedSize below, the window takes its size from
    // it and cannot be resized.
    client->setFixedSize(640, 474);
    client->setFont(face("Liberation Sans", 24, QFont::Bold));
    window.setCentralWidget(client);

    const QFont serif48 = face("Liberation Serif", 48, QFont::Bold);
    const QFont sans24 = face("Liberation Sans", 24, QFont::Normal);
    const QFont sans18 = face("Liberation Sans", 18, QFont::Bold);
    const QFont buttons = face("MS Sans Serif", 13, QFont::Bold);
    const QFont window24 = face("Liberation Sans", 24, QFont::Bold);
    const QString exercise = QStringLiteral("5+[4+2+4+(5+5)+(5-4)]x{3+[2x(7-4)]}");

    // Label2 starts empty; fit later sets its text and a face that fits, and the label keeps its
    // 497 width because fits is false.
    QLabel* Label2 = label(client, {"", 0, 0, 497, 52, face("Liberation Serif", 37, QFont::Bold), 0,
                                    0x80FFFF, true, true, false});
    label(client, {"=", 496, 0, 41, 52, serif48, 0x0000C0, 0x80FFFF, true, true, false});
    auto* answer = new QLineEdit(client);
    answer->setGeometry(536, 0, 105, 52);
    answer->setFont(face("Liberation Sans", 37, QFont::Bold));
    // At most six characters can be typed.
    answer->setMaxLength(6);
    QPalette answerPalette = answer->palette();
    answerPalette.setColor(QPalette::Base, QColor(0x80FFFF));
    answer->setPalette(answerPalette);
    auto* stopwatch = new QLabel(client);
    stopwatch->setGeometry(72, 64, 32, 32);
    stopwatch->setPixmap(QPixmap(QStringLiteral(":/reference/stopwatch.png")));
    label(client, {"Tempo restante", 8, 104, 193, 25, sans18, 0xFF0000, 0, false, false, false});
    QLabel* clock = label(client, {"00:15:00", 32, 144, 105, 33, face("Liberation Sans", 16, 900),
                                   0xFFFF00, 0x0000C0, true, false, false});
    label(client,
          {"", 560, 120, 6, 20, face("MS Sans Serif", 20, QFont::Bold), 0, 0, false, false, true});
    QLabel* verdict =
        label(client, {"", 333, 152, 1, 5, face("Liberation Sans", 32, QFont::Bold, true), 0xFF0000,
                       0, false, false, true});
    label(client,
          {"Risposte esatte", 8, 192, 171, 33, sans24, 0x00C000, 0xFFFF80, true, true, true});
    label(client,
          {"Risposte totali", 464, 192, 164, 33, sans24, 0x0000FF, 0x80FF80, true, false, true});
    QLabel* right = label(client, {"0", 64, 240, 37, 59, serif48, 0, 0xFFFF00, true, true, true});
    QLabel* all =
        label(client, {"0", 544, 240, 37, 59, serif48, 0x0000FF, 0x00FF00, true, true, true});
    label(client,
          {"Risposte errate", 248, 264, 168, 33, sans24, 0xFF0000, 0xFF80FF, true, false, true});
    QLabel* wrong =
        label(client, {"0", 312, 312, 36, 59, serif48, 0xFF0000, 0xFFC0C0, true, true, true});
    // The disabled picture is registered so that the greyed Nuovo calcolo button shows it.
    QIcon next;
    next.addFile(QStringLiteral(":/reference/next.png"), QSize(), QIcon::Normal);
    next.addFile(QStringLiteral(":/reference/next-disabled.png"), QSize(), QIcon::Disabled);
    button(client, "&Nuovo calcolo", 24, buttons, 0x80FF80, next)->setEnabled(false);
    button(client, "E&xit", 496, buttons, 0xFF8000, QIcon(QStringLiteral(":/reference/exit.png")));
    label(client,
          {"Il record  \u00E8 di ", 16, 400, 153, 25, sans24, 0xFFFFFF, 0, false, false, false});
    label(client, {"", 216, 400, 66, 29, window24, 0xE0E0E0, 0, false, false, true});
    label(client, {"con punti", 408, 400, 97, 29, sans24, 0xFFFFFF, 0, false, false, true});
    label(client, {"", 552, 400, 13, 29, sans24, 0xFFFFFF, 0, false, false, true});
    label(client, {"Sfidante", 16, 432, 97, 29, window24, 0xFFFFFF, 0, false, false, true});
    label(client, {"Bench", 144, 432, 7, 24, sans18, 0xFFFF80, 0, false, false, true});
    // Set after all children exist, so the window's fixed size is the client's 640x474 plus the
    // menu bar.
    window.layout()->setSizeConstraint(QLayout::SetFixedSize);

    // A text in the largest face that fits the room.
    const auto fit = [](QLabel* l, const QFont& design, const QString& text, int room) {
        // Shrinks one pixel at a time from the design size, never below 12. A 37-pixel text too
        // wide for its room is tried at 36, 35 and so on until it fits; at 12 it is set even if it
        // still overflows.
        QFont fitted = design;
        while (fitted.pixelSize() > 12 && QFontMetrics(fitted).horizontalAdvance(text) > room)
            fitted.setPixelSize(fitted.pixelSize() - 1);
        l->setFont(fitted);
        l->setText(text);
    };
    // The design faces are saved before any fit, so each later fit starts again from the full size
    // and not from the last shrunk one.
    const QFont exerciseFace = Label2->font();
    const QFont verdictFace = verdict->font();
    // contentsRect already leaves out the 1-pixel Box frame: 497 - 2 = 495, less 4 gives a room of
    // 491.
    fit(Label2, exerciseFace, exercise, Label2->contentsRect().width() - 4);
    // Typing goes to the answer box from the start.
    answer->setFocus();

    Sounds sounds;
    // Fifteen minutes in seconds; the first tick shows 00:14:59, with minutes and seconds each
    // padded to two digits.
    int secondsLeft = 15 * 60;
    QTimer countdown;
    QObject::connect(&countdown, &QTimer::timeout, [&] {
        --secondsLeft;
        clock->setText(QStringLiteral("00:%1:%2")
                           .arg(secondsLeft / 60, 2, 10, QLatin1Char('0'))
                           .arg(secondsLeft % 60, 2, 10, QLatin1Char('0')));
    });
    countdown.start(1000);
    int played = 0;
    QTimer player;
    QObject::connect(&player, &QTimer::timeout, [&] {
        static const char* const names[] = {"a.wav", "aok.wav", "c.wav", "e.wav"};
        static const char* const exercises[] = {"7x{[4+3x2+(6+5)+(8-4)]+8}",
                                                "7+[6:3x2+(9-5)+(8-4)]", "{[(3+2)x4-8]:2}+5x(9-7)",
                                                "50*(85-(3*5)-(2+(2+1)))"};
        // QUORVANI_SOUNDS_DIR is a string macro set at build time; played picks the file, the four
        // names in order.
        sounds.play(std::string(QUORVANI_SOUNDS_DIR "/") + names[played]);
        // What the game shows after an answer: the verdict, the counters, the next exercise.
        const bool good = played % 2 == 0;
        // The room runs from the verdict's x to the client's right edge less 4, that is 640 - 333
        // - 4 = 303; adjustSize then fits the label to the chosen text.
        fit(verdict, verdictFace,
            good ? QStringLiteral("Esatto, \u00E8 incredibile!!!")
                 : QStringLiteral("Sbagliato!! 137"),
            client->width() - verdict->x() - 4);
        verdict->adjustSize();
        right->setText(QString::number((played + 2) / 2));
        wrong->setText(QString::number((played + 1) / 2));
        all->setText(QString::number(played + 1));
        fit(Label2, exerciseFace, QString::fromLatin1(exercises[played]),
            Label2->contentsRect().width() - 4);
        // Stops after the fourth sound has been posted; the worker plays it later, so the report
        // counts sounds asked for.
        if (++played == 4) {
            player.stop();
            std::printf("sounds 4 4\n");
            std::fflush(stdout);
        }
    });
    // Any paint of Label2 is accepted, since fit has set its exercise before the window is shown.
    PaintStamp watch(
        stay, [](QObject*) { return true; },
        [&] {
            // The open is posted only now, so creating the sound context stays out of the first
            // frame.
            sounds.open();
            const QRect frame = window.frameGeometry();
            std::printf("window %d %d %d %d\n", frame.x(), frame.y(), frame.width(),
                        frame.height());
            std::fflush(stdout);
            // The answers run only with --stay, one every 300 ms.
            if (stay)
                player.start(300);
        });
    Label2->installEventFilter(&watch);
    window.move(700, 0); // beside the game, which stands at the left edge
    // Shown only after the filter is installed, so Label2's first paint cannot be missed.
    window.show();
    return app.exec();
}
