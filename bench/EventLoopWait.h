#pragma once
// Small helpers the screenshot programs share: a free loopback UDP port, and waiting while the
// event loop runs (frames arrive, views refresh) before a picture is taken.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QThread>
#include <QUdpSocket>
#include <cstdint>

// A port the system hands out on 127.0.0.1 for UDP, free when asked.
inline uint16_t FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// Runs the event loop for ms milliseconds.
inline void Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}
