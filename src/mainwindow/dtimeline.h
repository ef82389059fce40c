#pragma once

#include <QDialog>
#include <QTimer>

class MDocumentGate;
class MWidget;

namespace Ui {
class DTimeLine;
}

// Plays the document's layers as the frames of an animation, the top row
// first, and exports them as numbered image files.
class DTimeLine : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool firstLayerAsBackground READ firstLayerAsBackground WRITE set_firstLayerAsBackground NOTIFY
                   firstLayerAsBackgroundChanged)
    Q_PROPERTY(bool showPreviousFrame READ showPreviousFrame WRITE setShowPreviousFrame NOTIFY showPreviousFrameChanged)
    Q_PROPERTY(int frameRate READ frameRate WRITE setFrameRate NOTIFY frameRateChanged)
    Q_PROPERTY(int intervalDuration READ intervalDuration WRITE setIntervalDuration NOTIFY intervalDurationChanged)
public:
    // The play timer's tick passes the window's gate.
    DTimeLine(MWidget *view, MDocumentGate *gate, QWidget *parent = nullptr);
    ~DTimeLine() override;

    bool firstLayerAsBackground() const { return m_firstLayerAsBackground; }
    bool showPreviousFrame() const { return m_showPreviousFrame; }
    int frameRate() const { return m_frameRate; }
    int intervalDuration() const { return m_intervalDuration; }
    // The tick of the play timer, in milliseconds.
    int timerInterval() const { return m_timer.interval(); }

public slots:
    void set_firstLayerAsBackground(bool value);
    void setLayerIndex(int value);
    void setCount(int count);
    void setShowPreviousFrame(bool value);
    void setFrameRate(int value);
    void setIntervalDuration(int value);
    // Every way out (Ok, Escape, the close button, the window or the document
    // going) ends here: the view shows the layers as their visibility says.
    void done(int result) override;

signals:
    void firstLayerAsBackgroundChanged(bool value);
    void showPreviousFrameChanged(bool value);
    void frameRateChanged(int value);
    void intervalDurationChanged(int value);


private slots:
    void skipBackwardBtnClicked();
    void skipForwardBtnClicked();
    void playBackwardBtnClicked();
    void playForwardBtnClicked();
    void stopBtnClicked();
    void runBtnToggled(bool checked);
    void saveBtnClicked();
    void dirBtnClicked();
    void forward();
    void tick();

private:
    void connectAll(bool on);
    // The fields and the play state from the settings file, and back.
    void loadSettings();
    void storeSettings();
    void updateInterval();
    int lowestRow() const;
    int layerCount() const;
    void showRow(int row);
    QString exportFolder() const;
    // Asks once before frames of that prefix are written where earlier ones
    // lie; false when the painter cancels.
    bool mayWriteFrames(const QString &folder, const QString &prefix, int frames);
    // Asks before a missing folder is made; false when the painter cancels.
    bool mayCreate(const QString &folder);

    Ui::DTimeLine *ui;
    MWidget *m_view;
    MDocumentGate *m_gate;
    QTimer m_timer;
    bool m_firstLayerAsBackground = false;
    bool m_showPreviousFrame = false;
    int m_frameRate = 15;
    int m_intervalDuration = 1000;
    QList<QMetaObject::Connection> m_connections;
};
