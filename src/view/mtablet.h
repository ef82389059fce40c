/*
 * Exposes the pen's last reading (pointer type, device, the device in proximity, pressure,
 * tangential pressure, both tilts and whether it is on) as Qt properties, each read by its getter,
 * written through its slot and announced by its own change signal, so that bindings can follow any
 * one of them; eventFilter is the single entry that receives the watched objects' events.
 */
#pragma once

#include <QObject>

// Pen-tablet state; an event filter on the main window and the canvas view.
// It only watches tablet events and lets them through, so the framework still
// turns them into the mouse events the view builds its samples from.
class MTablet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int pointerType READ pointerType WRITE set_pointerType NOTIFY pointerTypeChanged)
    Q_PROPERTY(int device READ device WRITE set_device NOTIFY deviceChanged)
    Q_PROPERTY(int proximityDevice READ proximityDevice WRITE set_proximityDevice NOTIFY proximityDeviceChanged)
    Q_PROPERTY(double pressure READ pressure WRITE set_pressure NOTIFY pressureChanged)
    Q_PROPERTY(double tangentialPressure READ tangentialPressure WRITE set_tangentialPressure
                   NOTIFY tangentialPressureChanged)
    Q_PROPERTY(int xTilt READ xTilt WRITE set_xTilt NOTIFY xTiltChanged)
    Q_PROPERTY(int yTilt READ yTilt WRITE set_yTilt NOTIFY yTiltChanged)
    Q_PROPERTY(bool on READ on WRITE set_on NOTIFY onChanged)
public:
    explicit MTablet(QObject *parent = nullptr);

    int pointerType() const { return m_pointerType; }
    int device() const { return m_device; }
    int proximityDevice() const { return m_proximityDevice; }
    double pressure() const { return m_pressure; }
    double tangentialPressure() const { return m_tangentialPressure; }
    int xTilt() const { return m_xTilt; }
    int yTilt() const { return m_yTilt; }
    bool on() const { return m_on; }

    // Installed on the main window and on the canvas view, so it sees tablet events from both.
    bool eventFilter(QObject *watched, QEvent *e) override;

public slots:
    // Each slot is the WRITE accessor of the property it names, and each property has a NOTIFY
    // signal of its own that carries the new value.
    void set_pointerType(int value);
    void set_device(int value);
    void set_proximityDevice(int value);
    void set_pressure(double value);
    void set_tangentialPressure(double value);
    void set_xTilt(int value);
    void set_yTilt(int value);
    void set_on(bool value);

signals:
    void pointerTypeChanged(int value);
    void deviceChanged(int value);
    void proximityDeviceChanged(int value);
    void pressureChanged(double value);
    void tangentialPressureChanged(double value);
    void xTiltChanged(int value);
    void yTiltChanged(int value);
    void onChanged(bool value);

private:
    int m_pointerType = 1;      // QTabletEvent::Pen
    int m_device = 2;           // QTabletEvent::Stylus
    // Starts equal to device, the stylus value, before any proximity event arrives.
    int m_proximityDevice = 2;
    // Both pressures start at 0.0 until a reading replaces them.
    double m_pressure = 0.0;
    double m_tangentialPressure = 0.0;
    int m_xTilt = 0;
    int m_yTilt = 0;
    bool m_on = false;
};
