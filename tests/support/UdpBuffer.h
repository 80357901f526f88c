#pragma once
// Whether the kernel grants a UDP socket a receive buffer large enough to ride out a stall of the
// receiving process. Connections ask for 4 MiB (the simulator for 8 MiB), but the kernel caps the
// request at net.core.rmem_max, 208 KiB on a Debian default: there a stall of a loaded machine
// overflows the buffer and datagrams are lost in the kernel, which no code of ours can prevent. A
// test that counts every UDP frame exactly skips on such a machine.
#include <QFile>

inline constexpr qint64 kUdpBufferNeededBytes = 2 * 1024 * 1024;

inline bool KernelGrantsUdpBuffer()
{
    QFile rmemMax(QStringLiteral("/proc/sys/net/core/rmem_max"));
    return rmemMax.open(QIODevice::ReadOnly)
        && rmemMax.readAll().trimmed().toLongLong() >= kUdpBufferNeededBytes;
}

inline constexpr const char* kUdpBufferSkipReason
    = "net.core.rmem_max is below 2 MiB: the kernel would not grant the UDP receive buffer";
