// Tavola, the one window of the game. It builds its controls from the layout
// table, turns Qt events into calls on game::Partita and record::, and writes
// what they answer into its controls. Every rule lives below it.
#pragma once

#include "game/partita.h"
#include "window/ports.h"

#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <string>

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

class Tavola : public QMainWindow {
    Q_OBJECT

  public:
    // Builds the window as its description makes it; nothing runs until load().
    explicit Tavola(World& world, QWidget* parent = nullptr);
    ~Tavola() override;

    // The start-up: seed, pointer, counters, name prompt, greeting, countdown,
    // record. The window is shown afterwards by the caller.
    void load();

    // The tick of Timer1, also called directly by tests.
    void tick();

    // The unload: stops the clock and gives the pointer back. Runs once.
    void unload();

    const game::Partita& partita() const { return partita_; }
    const std::string& dirsistema() const { return dirsistema_; }
    QTimer* Timer1() const { return timer1_; }

  signals:
    // "Nuovo gioco" was chosen: the owner unloads this window and loads a new one.
    void nuovoGioco();
    // The window was closed by the platform's means (its close button, Alt+F4).
    void chiusa();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void buildMenu();
    void activate();
    void newCalculation();
    void judge();
    void leave();
    void showState();
    void showCaption();
    void setCaption(QLabel* label, const QString& text);

    World& world_;
    game::Partita partita_;
    std::string dirsistema_;
    bool activated_ = false;
    bool leaving_ = false;
    bool unloaded_ = false;

    QTimer* timer1_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLineEdit* txtAnswer_ = nullptr;
    QLabel* lblconto_ = nullptr;
    QLabel* lblMessage_ = nullptr;
    QLabel* lblScore_ = nullptr;
    QLabel* lblScore1_ = nullptr;
    QLabel* lblScore2_ = nullptr;
    QLabel* lblnome_ = nullptr;
    QLabel* lblpunti_ = nullptr;
    QLabel* lblnome1_ = nullptr;
    QToolButton* cmdNext_ = nullptr;
    QToolButton* cmdExit1_ = nullptr;
};
