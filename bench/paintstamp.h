// The stamp of the start-up benchmark, shared by the game and the bare reference window.
#pragma once

#include "bench/benchclock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <utility>

// Watches a widget's paint events (install it as the widget's event filter). At the end of
// the first paint that `ready` accepts it reports "painted <clock ns> <processor ns> <peak kB>"
// (the processor time of every thread so far, and the peak resident memory now, so that what
// comes after the paint counts for none of the programs), runs `then`, and quits the program
// unless told to stay.
class PaintStamp : public QObject {
  public:
    PaintStamp(bool stay, std::function<bool(QObject* painted)> ready,
               std::function<void()> then = {})
        : stay_(stay), ready_(std::move(ready)), then_(std::move(then)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_ && ready_(watched)) {
            seen_ = true;
            // Posted ahead of every other event (the work put off until the first frame
            // too), so that the stamp follows this paint and its flush and nothing else.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return QObject::eventFilter(watched, event);
    }

    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        const long long now = benchclock::nowNs();
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::printf("painted %lld %lld %ld\n", now,
                    static_cast<long long>(cpu.tv_sec) * 1'000'000'000LL + cpu.tv_nsec,
                    benchclock::peakKb());
        std::fflush(stdout);
        if (then_)
            then_();
        if (!stay_)
            QCoreApplication::quit();
        return true;
    }

  private:
    bool stay_;
    std::function<bool(QObject*)> ready_;
    std::function<void()> then_;
    bool seen_ = false;
};
