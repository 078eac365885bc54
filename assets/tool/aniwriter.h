#pragma once

#include <QByteArray>
#include <QList>

namespace assets {

// What goes into a RIFF "ACON" animated pointer file.
struct AniContent {
    QList<QByteArray> frames; // complete CUR files
    QList<int> rates;         // jiffies (1/60 s) per step; empty: every step lasts displayRate
    QList<int> sequence;      // frame index per step; empty: the frames in order
    int displayRate = 10;     // jiffies
    int width = 32;
    int height = 32;
    QByteArray title; // the INFO name; none when empty
};

// The animated pointer file for `content`.
QByteArray writeAni(const AniContent& content);

} // namespace assets
