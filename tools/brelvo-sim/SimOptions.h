#pragma once
// Command line of the converter simulator, parsed into a plain record. Kept apart from the peer
// logic so the parser can be driven directly.
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "channel/CanFrame.h"

enum class SimMode { None, TcpServer, TcpClient, Udp };

struct SimOptions {
    SimMode mode = SimMode::None;
    QHostAddress bindAddress = QHostAddress(QHostAddress::AnyIPv4);  // --bind
    uint16_t localPort = 0;                                          // --listen / --udp; 0: OS picks
    QHostAddress remoteAddress;                                      // --connect / --to
    uint16_t remotePort = 0;
    bool hasRemote = false;  // --connect given, or --to given in UDP mode
    int connectTimeoutMs = 10000;

    bool echo = false;
    bool forward = false;  // records received on one link are sent on the others

    // Faults injected into echoed and forwarded records, to test a tester. Records are counted per
    // link from 1; 0 switches a fault off.
    uint64_t dropEvery = 0;       // record k with k % n == 0 is not sent on
    uint64_t duplicateEvery = 0;  // ... is sent twice
    uint64_t swapEvery = 0;       // ... is sent after the record that follows it
    uint64_t corruptEvery = 0;    // ... has bit 0 of its last data byte flipped
    int delayMs = 0;              // everything is sent on this much later
    double capRate = 0;           // at most this many records/s are sent on; the rest is dropped
    bool injectsFaults() const
    {
        return dropEvery || duplicateEvery || swapEvery || corruptEvery || delayMs > 0 || capRate > 0;
    }

    // Generation: on when rate > 0.
    double rate = 0;           // frames per second
    uint64_t count = 0;        // frames per link; 0: no count limit
    double durationSec = 0;    // generation time per link; 0: no time limit
    int maxBatch = 0;          // records per write or datagram; 0: the mode's default
    uint32_t identifier = 0x100;
    bool extended = false;
    bool remote = false;
    int dataLength = 8;

    // Receiving.
    bool printFrames = false;
    bool verify = false;
    uint64_t expect = 0;       // end the run once this many frames were received; 0: no such end
    int statsIntervalMs = 1000;  // 0: no rate lines

    // Ending.
    bool exitOnClose = false;
    double timeoutSec = 0;     // end the run after this long whatever happens; 0: never
    int lingerMs = 0;          // after generation and expected receipts are done, wait this long

    bool generating() const { return rate > 0; }
};

// Largest batches: a UDP datagram of 53 records (689 bytes) is what the smallest peers accept;
// TCP writes may be much larger since the stream is reassembled on the other side.
constexpr int kMaxUdpBatch = kMaxDatagramRecords;
constexpr int kMaxTcpBatch = 4096;
constexpr int kDefaultTcpBatch = 1024;

struct SimParseResult {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Error;
    SimOptions options;
    QString error;     // for Error: one line, no program name
    QString helpText;  // for Help (and appended to an Error report by the caller if wanted)
};

// args[0] is the program name, as in QCoreApplication::arguments().
SimParseResult ParseSimOptions(const QStringList& args);

// Exit code for bad arguments.
constexpr int kExitBadArguments = 2;
