#pragma once
// The button bar of the preview window. Its free area, right of the last button, tells where
// the user is: a line of text painted on the bar itself, so that a click there still reaches
// the bar (which switches the zoom).

#include <QFrame>
#include <QString>

namespace vrm {

class PreviewBar : public QFrame {
    Q_OBJECT
public:
    explicit PreviewBar(QWidget* parent = nullptr);

    // The text painted in the free area.
    QString statusText() const { return m_statusText; }
    void setStatusText(const QString& text);
    // Where the text is painted: from a little right of the rightmost button to the bar's end.
    QRect statusRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_statusText;
};

}  // namespace vrm
