// Reading a table of a window as a screen reader does, from the model behind it.
#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <QTableView>

namespace support {

// The rows of `t`.
inline int righe(const QTableView* t) {
    return t->model()->rowCount();
}

// The text of the cell of row `r` and column `c` of `t`.
inline QString cella(const QTableView* t, int r, int c) {
    return t->model()->index(r, c).data().toString();
}

// The texts of column `c` of `t`, top to bottom.
inline QStringList colonna(const QTableView* t, int c) {
    QStringList out;
    for (int r = 0; r < righe(t); ++r)
        out << cella(t, r, c);
    return out;
}

} // namespace support
