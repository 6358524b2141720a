#pragma once

#include <QPlainTextEdit>

// The log: a read-only, word-wrapping text box that appends one line per message and always
// keeps its newest line in view. It counts its lines itself so that an empty first line is a
// line too.
class TLogView : public QPlainTextEdit {
public:
    explicit TLogView(QWidget* parent = nullptr);

    void AddLine(const QString& line);
    void ClearLines();
    int LineCount() const { return lines; }
    QString Line(int index) const;

    // Batches a burst of lines: no redraw until the matching end.
    void BeginUpdate();
    void EndUpdate();

private:
    void ScrollToEnd();

    int lines = 0;
    int updateDepth = 0;
};
