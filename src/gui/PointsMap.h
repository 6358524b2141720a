#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <vector>

// A small map drawn here, without any network: the country outlines the program knows and the
// points on them, framed around the points.
class TPointsMap : public QWidget {
    Q_OBJECT
public:
    struct Dot {
        double lat;
        double lon;
        QColor colour;
        // Whether the map is framed around it; others show only where they fall inside.
        bool framing = true;
    };

    explicit TPointsMap(QWidget* parent = nullptr);
    void SetDots(std::vector<Dot> dots);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Dot> Dots;
};
