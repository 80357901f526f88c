/*
 * Turns the simulator's command line into a checked set of options, or into a request for help or
 * version, or into an error text. Small parsers for ports, addresses, numbers and identifiers
 * return an empty optional on bad text, and the main function words the message and stops at the
 * first problem. The mode is settled first because later checks depend on it: which options apply,
 * and how large a batch may be. Nothing is printed and the process is not ended here; the caller
 * acts on the returned action.
 */
#include "SimOptions.h"

#include <QCommandLineParser>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Shown after the generated option list. It describes output lines, exit codes and the frame
// pattern that scripts and receivers rely on, so it has to change together with them. Example of
// the pattern: sequence 000001FF gives the data bytes 00 00 01 FF, followed by 03 04 05 06, the
// low byte of the sequence plus 4, 5, 6 and 7.
const QString kExamples = QStringLiteral(
    "\nExamples:\n"
    "  Converter port as a TCP server on 4001, echoing every frame back:\n"
    "    brelvo-sim --listen 4001 --echo\n"
    "  Connect to Brelvo's TCP server and send 20000 frames/s for 10 s, extended id 18FF0102:\n"
    "    brelvo-sim --connect 127.0.0.1:9000 --rate 20000 --duration 10 --id 18FF0102 --extended\n"
    "  UDP on an OS-chosen port, sending 1000 frames to 127.0.0.1:9001 and checking the replies:\n"
    "    brelvo-sim --udp 0 --to 127.0.0.1:9001 --rate 5000 --count 1000 --verify --expect 1000 --timeout 10\n"
    "\nOutput: \"PORT <n>\" once the local port is bound (listen and UDP modes), \"WAITING\" when a\n"
    "TCP client's first connect is refused, \"CONNECTED\" and \"DISCONNECTED\" lines, \"RX ...\" per\n"
    "frame with --print, \"RATE ...\" lines, and on exit one line\n"
    "\"SUMMARY sent=<n> received=<n> bad_bytes=<n> lost=<n> reordered=<n> duplicated=<n> corrupt=<n>\".\n"
    "Generated frames carry a 32-bit sequence number (most significant byte first) in data bytes 0-3;\n"
    "data bytes 4-7 hold the low byte of sequence+index, so a receiver can check them.\n"
    "Faults for testing a tester (echo and --forward): every Nth record of a link is dropped,\n"
    "duplicated, swapped with the next one, or has bit 0 of its last data byte flipped:\n"
    "    brelvo-sim --listen 4001 --echo --drop-every 100 --delay 20\n"
    "Exit code: 0 after a normal end, 1 when a TCP client could not connect in time, 2 on bad arguments.\n");

// Accepts 0, which asks the OS to pick a port when binding. ParseEndpoint refuses it, since
// nothing can be sent to port 0. Empty text, a minus sign and hexadecimal text fail in toUInt.
std::optional<uint16_t> ParsePort(const QString& text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    if (!ok || value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

// QHostAddress does not look up host names, so "localhost" is handled by hand and other names are
// refused. An IPv6 address would parse, and is turned down by the protocol test.
std::optional<QHostAddress> ParseIpv4(const QString& text)
{
    if (text == QStringLiteral("localhost"))
        return QHostAddress(QHostAddress::LocalHost);
    QHostAddress address;
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return address;
}

// "host:port" with an IPv4 address (or localhost) and a port 1 to 65535.
bool ParseEndpoint(const QString& text, QHostAddress& address, uint16_t& port)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // Covers both a missing colon (-1) and a missing host (0), so ":4001" is refused.
    if (colon <= 0)
        return false;
    const auto host = ParseIpv4(text.left(colon));
    const auto number = ParsePort(text.mid(colon + 1));
    if (!host || !number || *number == 0)
        return false;
    // Written only after both halves proved valid, so a failed call leaves the caller's address
    // and port as they were.
    address = *host;
    port = *number;
    return true;
}

std::optional<double> ParsePositiveReal(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// Refuses 0 so that it cannot be given by hand for a fault interval: RecordFaults takes 0 as
// "fault off" and otherwise divides by the value.
std::optional<uint64_t> ParseCount(const QString& text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok || value == 0)
        return std::nullopt;
    return value;
}

// Both bounds are included. Text too large for an int fails in toInt before the range is looked
// at.
std::optional<int> ParseIntInRange(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// 1 to 8 hexadecimal digits, with or without a 0x prefix.
std::optional<uint32_t> ParseIdentifier(const QString& text)
{
    QString digits = text;
    if (digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    // Counted after the prefix is gone, so "0x18FF0102" passes with its eight digits. Eight hex
    // digits always fit into 32 bits, which leaves only wrong characters for the conversion below
    // to catch.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

// Starts from a fresh result, so an error never carries options that were already filled in.
SimParseResult Fail(const QString& message)
{
    SimParseResult result;
    result.action = SimParseResult::Action::Error;
    result.error = message;
    return result;
}

}  // namespace

// The first element of args is taken as the program name, as QCommandLineParser expects, and is
// not read as an option. The checks run in a fixed order and the first failure is the one
// reported. The options in the result may be used only when the action is Run.
SimParseResult ParseSimOptions(const QStringList& args)
{
    QCommandLineParser parser;
    // Makes "-rate 100" mean the same as "--rate 100"; by default Qt would read it as a row of
    // one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Simulates a CAN-to-Ethernet converter port: exchanges CAN frames as 13-byte records over TCP\n"
        "or UDP, echoes and generates frames, and checks the sequence numbers of what it receives."));

    // Declared as ordinary options, and evaluated further down, because parse, unlike process,
    // neither prints the help nor exits.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the version and exit."));
    const QCommandLineOption listen(QStringLiteral("listen"),
        QStringLiteral("Mode: TCP server on <port> (0: the OS picks one); accepts any number of clients."),
        QStringLiteral("port"));
    const QCommandLineOption connect(QStringLiteral("connect"),
        QStringLiteral("Mode: TCP client of <host:port>; retries until the server accepts, within "
                       "--connect-timeout, and again after the connection is lost."),
        QStringLiteral("host:port"));
    const QCommandLineOption udp(QStringLiteral("udp"),
        QStringLiteral("Mode: UDP bound to local <port> (0: the OS picks one). Echoes go to the sender of "
                       "each datagram; generated frames go to --to, or else to whoever sent last."),
        QStringLiteral("port"));
    const QCommandLineOption to(QStringLiteral("to"),
        QStringLiteral("UDP only: where generated frames are sent."), QStringLiteral("host:port"));
    const QCommandLineOption bind(QStringLiteral("bind"),
        QStringLiteral("Local IPv4 address for --listen and --udp (default 0.0.0.0)."),
        QStringLiteral("address"));
    const QCommandLineOption connectTimeout(QStringLiteral("connect-timeout"),
        QStringLiteral("TCP client: give up connecting after <ms> (default 10000); exit code 1."),
        QStringLiteral("ms"));
    const QCommandLineOption echo(QStringLiteral("echo"),
        QStringLiteral("Send every received record back to where it came from. On TCP, reading waits while "
                       "4 MiB of echoes wait to be written, so a peer that does not read is held back."));
    const QCommandLineOption forward(QStringLiteral("forward"),
        QStringLiteral("Send every received record on to the other links: the other TCP clients, or in UDP "
                       "mode to --to (or else to every other sender seen), like two wired CAN ports."));
    const QCommandLineOption dropEvery(QStringLiteral("drop-every"),
        QStringLiteral("Fault: do not echo or forward every <n>th record of a link."), QStringLiteral("n"));
    const QCommandLineOption duplicateEvery(QStringLiteral("duplicate-every"),
        QStringLiteral("Fault: echo or forward every <n>th record of a link twice."), QStringLiteral("n"));
    const QCommandLineOption swapEvery(QStringLiteral("swap-every"),
        QStringLiteral("Fault: echo or forward every <n>th record of a link after the record that follows it "
                       "(alone after 100 ms when none follows)."),
        QStringLiteral("n"));
    const QCommandLineOption corruptEvery(QStringLiteral("corrupt-every"),
        QStringLiteral("Fault: flip bit 0 of the last data byte (of an empty frame: of the identifier) of "
                       "every <n>th record of a link."),
        QStringLiteral("n"));
    const QCommandLineOption delay(QStringLiteral("delay"),
        QStringLiteral("Fault: echo or forward every record <ms> milliseconds late (1-60000)."),
        QStringLiteral("ms"));
    const QCommandLineOption capRate(QStringLiteral("cap-rate"),
        QStringLiteral("Fault: echo or forward at most <n> records/s per link (with a burst of 100 ms worth); "
                       "records beyond are dropped, like a CAN bus slower than the network."),
        QStringLiteral("n"));
    const QCommandLineOption rate(QStringLiteral("rate"),
        QStringLiteral("Generate frames at <n> frames/s on every link (paced by elapsed time, batched)."),
        QStringLiteral("n"));
    const QCommandLineOption count(QStringLiteral("count"),
        QStringLiteral("Generate <n> frames per link, then stop generating (needs --rate)."),
        QStringLiteral("n"));
    const QCommandLineOption duration(QStringLiteral("duration"),
        QStringLiteral("Generate for <s> seconds per link, then stop generating (needs --rate)."),
        QStringLiteral("s"));
    const QCommandLineOption batch(QStringLiteral("batch"),
        QStringLiteral("Most records per TCP write (1-4096, default 1024) or per UDP datagram (1-53, "
                       "default 53) (needs --rate)."),
        QStringLiteral("n"));
    const QCommandLineOption id(QStringLiteral("id"),
        QStringLiteral("Identifier of generated frames, 1-8 hex digits (default 100) (needs --rate)."),
        QStringLiteral("hex"));
    const QCommandLineOption extended(QStringLiteral("extended"),
        QStringLiteral("Generated frames carry the extended-identifier flag (needs --rate)."));
    const QCommandLineOption remote(QStringLiteral("remote"),
        QStringLiteral("Generated frames carry the remote-frame flag (needs --rate)."));
    const QCommandLineOption length(QStringLiteral("len"),
        QStringLiteral("Data bytes of generated frames, 0-8 (default 8; the sequence number needs 4) "
                       "(needs --rate)."),
        QStringLiteral("n"));
    const QCommandLineOption print(QStringLiteral("print"),
        QStringLiteral("Print every received frame: RX <id> <std|ext> <data|remote> <len> <bytes>."));
    const QCommandLineOption verify(QStringLiteral("verify"),
        QStringLiteral("Check the sequence numbers and filler bytes of received frames of 4 or more "
                       "data bytes: lost, reordered, duplicated, corrupt."));
    const QCommandLineOption expect(QStringLiteral("expect"),
        QStringLiteral("End the run once <n> frames were received (and generation limited by --count or "
                       "--duration is done)."),
        QStringLiteral("n"));
    const QCommandLineOption stats(QStringLiteral("stats"),
        QStringLiteral("Print a RATE line every <ms> (default 1000; 0: none)."), QStringLiteral("ms"));
    const QCommandLineOption exitOnClose(QStringLiteral("exit-on-close"),
        QStringLiteral("TCP: end the run when the peer is gone (server: when its last client left)."));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
        QStringLiteral("End the run after <s> seconds, whatever else happens."), QStringLiteral("s"));
    const QCommandLineOption linger(QStringLiteral("linger"),
        QStringLiteral("When generation and --expect are done, keep receiving <ms> longer (default 0)."),
        QStringLiteral("ms"));

    // An option has to be listed here to be known to the parser; one that is declared above but
    // left out would be rejected as unknown when a user gives it.
    parser.addOptions({help, version, listen, connect, udp, to, bind, connectTimeout, echo, forward, dropEvery,
                       duplicateEvery, swapEvery, corruptEvery, delay, capRate, rate, count, duration, batch, id,
                       extended, remote, length, print, verify, expect, stats, exitOnClose, timeout, linger});

    // Fails on an unknown option or a missing value. This comes before the help test, so --help
    // next to a misspelt option reports the misspelling.
    if (!parser.parse(args))
        return Fail(parser.errorText());

    SimParseResult result;
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The usage line names whatever binary parsed; the user runs brelvo-sim.
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        // The cut starts at the line break itself, so the new usage line keeps its line end.
        text = QStringLiteral("Usage: brelvo-sim [options]") + text.mid(lineEnd);
        result.action = SimParseResult::Action::Help;
        result.helpText = text + kExamples;
        return result;
    }
    // Help and version are answered before the mode is checked, so they work on their own. The
    // version text is left to the caller.
    if (parser.isSet(version)) {
        result.action = SimParseResult::Action::Version;
        return result;
    }
    // Every setting has a named option, so a loose word is most likely a value that lost its
    // option and is refused rather than ignored.
    if (!parser.positionalArguments().isEmpty())
        return Fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    // A reference into the result: the checks below fill the options in place, and a Fail returns
    // a separate result and drops them.
    SimOptions& o = result.options;
    // Counts the modes given, so none (0) and two at once (2) fail in the same test. The code
    // after it can rely on exactly one being set.
    const int modes = int(parser.isSet(listen)) + int(parser.isSet(connect)) + int(parser.isSet(udp));
    if (modes != 1)
        return Fail(QStringLiteral("give exactly one of --listen, --connect and --udp"));

    if (parser.isSet(listen) || parser.isSet(udp)) {
        const QString text = parser.value(parser.isSet(listen) ? listen : udp);
        const auto port = ParsePort(text);
        if (!port)
            return Fail(QStringLiteral("invalid port '%1' (0 to 65535)").arg(text));
        // Set before any option that depends on the mode is looked at.
        o.mode = parser.isSet(listen) ? SimMode::TcpServer : SimMode::Udp;
        o.localPort = *port;
    } else {
        o.mode = SimMode::TcpClient;
        // Neither --listen nor --udp was given, so --connect must have been.
        if (!ParseEndpoint(parser.value(connect), o.remoteAddress, o.remotePort))
            return Fail(QStringLiteral("invalid --connect '%1' (IPv4 address:port)").arg(parser.value(connect)));
        o.hasRemote = true;
    }

    if (parser.isSet(to)) {
        if (o.mode != SimMode::Udp)
            return Fail(QStringLiteral("--to applies to --udp only"));
        // Shares remoteAddress and remotePort with --connect. The two cannot overwrite each other,
        // because --to is refused outside UDP mode.
        if (!ParseEndpoint(parser.value(to), o.remoteAddress, o.remotePort))
            return Fail(QStringLiteral("invalid --to '%1' (IPv4 address:port)").arg(parser.value(to)));
        o.hasRemote = true;
    }
    if (parser.isSet(bind)) {
        // A TCP client has no local address to choose here, so the option is refused instead of
        // being silently ignored.
        if (o.mode == SimMode::TcpClient)
            return Fail(QStringLiteral("--bind applies to --listen and --udp only"));
        const auto address = ParseIpv4(parser.value(bind));
        if (!address)
            return Fail(QStringLiteral("invalid --bind '%1' (IPv4 address)").arg(parser.value(bind)));
        o.bindAddress = *address;
    }
    if (parser.isSet(connectTimeout)) {
        if (o.mode != SimMode::TcpClient)
            return Fail(QStringLiteral("--connect-timeout applies to --connect only"));
        // The upper bound is one day, 86400000 ms, which still fits into an int.
        const auto ms = ParseIntInRange(parser.value(connectTimeout), 1, 24 * 3600 * 1000);
        if (!ms)
            return Fail(QStringLiteral("invalid --connect-timeout '%1' (milliseconds, 1 or more)")
                            .arg(parser.value(connectTimeout)));
        o.connectTimeoutMs = *ms;
    }
    // UDP has no connection whose end could be noticed, so the option would never take effect
    // there.
    if (parser.isSet(exitOnClose) && o.mode == SimMode::Udp)
        return Fail(QStringLiteral("--exit-on-close applies to TCP only"));
    o.exitOnClose = parser.isSet(exitOnClose);
    o.echo = parser.isSet(echo);
    o.forward = parser.isSet(forward);
    // The four "every Nth" faults follow one rule, so each option is paired with the field it
    // fills. The message takes its name from the option: --drop-every 0 gives "invalid
    // --drop-every '0' (1 or more)". A new fault of this kind needs only one more pair.
    for (auto [option, target] : {std::pair {&dropEvery, &o.dropEvery}, std::pair {&duplicateEvery, &o.duplicateEvery},
                                  std::pair {&swapEvery, &o.swapEvery}, std::pair {&corruptEvery, &o.corruptEvery}}) {
        if (!parser.isSet(*option))
            continue;
        const auto value = ParseCount(parser.value(*option));
        if (!value)
            return Fail(QStringLiteral("invalid --%1 '%2' (1 or more)").arg(option->names().constFirst(), parser.value(*option)));
        *target = *value;
    }
    if (parser.isSet(delay)) {
        const auto value = ParseIntInRange(parser.value(delay), 1, 60000);
        if (!value)
            return Fail(QStringLiteral("invalid --delay '%1' (milliseconds, 1 to 60000)").arg(parser.value(delay)));
        o.delayMs = *value;
    }
    if (parser.isSet(capRate)) {
        const auto value = ParsePositiveReal(parser.value(capRate));
        if (!value || *value > 10'000'000)
            return Fail(QStringLiteral("invalid --cap-rate '%1' (records/s, above 0)").arg(parser.value(capRate)));
        o.capRate = *value;
    }
    // Asks the stored options and not the parser, so it has to stay below the lines that store the
    // faults, echo and forward. The faults act on records that are echoed or forwarded; without
    // either they would do nothing, and a tester would wrongly seem to cope with them.
    if (o.injectsFaults() && !o.echo && !o.forward)
        return Fail(QStringLiteral("fault options need --echo or --forward"));
    o.printFrames = parser.isSet(print);
    o.verify = parser.isSet(verify);

    if (parser.isSet(rate)) {
        const auto value = ParsePositiveReal(parser.value(rate));
        if (!value || *value > 10'000'000)
            return Fail(QStringLiteral("invalid --rate '%1' (frames/s, above 0 and at most 10000000)")
                            .arg(parser.value(rate)));
        o.rate = *value;
    } else {
        // These options only shape generated frames, and without --rate none are generated. It is
        // their presence that counts, not the value: --len 8 alone is refused although 8 is the
        // default.
        for (const QCommandLineOption* needsRate : {&count, &duration, &batch, &id, &extended, &remote, &length}) {
            if (parser.isSet(*needsRate))
                return Fail(QStringLiteral("--%1 needs --rate").arg(needsRate->names().constFirst()));
        }
    }
    if (parser.isSet(count)) {
        // --count and --duration do not exclude each other; when both are given, both limits are
        // stored.
        const auto value = ParseCount(parser.value(count));
        if (!value)
            return Fail(QStringLiteral("invalid --count '%1' (1 or more)").arg(parser.value(count)));
        o.count = *value;
    }
    if (parser.isSet(duration)) {
        const auto value = ParsePositiveReal(parser.value(duration));
        if (!value)
            return Fail(QStringLiteral("invalid --duration '%1' (seconds, above 0)").arg(parser.value(duration)));
        o.durationSec = *value;
    }
    if (parser.isSet(batch)) {
        // The limit depends on the mode. At 13 bytes a record, the 53 records allowed per UDP
        // datagram make 689 bytes, while 4096 records in a TCP write make 53248.
        const int high = o.mode == SimMode::Udp ? kMaxUdpBatch : kMaxTcpBatch;
        const auto value = ParseIntInRange(parser.value(batch), 1, high);
        if (!value)
            return Fail(QStringLiteral("invalid --batch '%1' (1 to %2 in this mode)").arg(parser.value(batch)).arg(high));
        o.maxBatch = *value;
    }
    if (parser.isSet(id)) {
        const auto value = ParseIdentifier(parser.value(id));
        if (!value)
            return Fail(QStringLiteral("invalid --id '%1' (1 to 8 hex digits)").arg(parser.value(id)));
        // The size of the identifier does not choose the frame format; only --extended sets that
        // flag.
        o.identifier = *value;
    }
    o.extended = parser.isSet(extended);
    o.remote = parser.isSet(remote);
    if (parser.isSet(length)) {
        // Lengths below 4 are allowed although the sequence number no longer fits. With 2,
        // FrameGenerator writes only its two highest bytes, and CheckGeneratedFrame reports no
        // sequence for such a frame.
        const auto value = ParseIntInRange(parser.value(length), 0, 8);
        if (!value)
            return Fail(QStringLiteral("invalid --len '%1' (0 to 8)").arg(parser.value(length)));
        o.dataLength = *value;
    }
    if (parser.isSet(expect)) {
        const auto value = ParseCount(parser.value(expect));
        if (!value)
            return Fail(QStringLiteral("invalid --expect '%1' (1 or more)").arg(parser.value(expect)));
        o.expect = *value;
    }
    if (parser.isSet(stats)) {
        // 0 is a valid value here and turns the RATE lines off, which is why ParseCount, which
        // refuses 0, is not used.
        const auto value = ParseIntInRange(parser.value(stats), 0, 24 * 3600 * 1000);
        if (!value)
            return Fail(QStringLiteral("invalid --stats '%1' (milliseconds, 0 or more)").arg(parser.value(stats)));
        o.statsIntervalMs = *value;
    }
    if (parser.isSet(timeout)) {
        const auto value = ParsePositiveReal(parser.value(timeout));
        // At most one week, 604800 s; in milliseconds that is 604800000, still within an int.
        if (!value || *value > 7 * 24 * 3600)
            return Fail(QStringLiteral("invalid --timeout '%1' (seconds, above 0)").arg(parser.value(timeout)));
        o.timeoutSec = *value;
    }
    if (parser.isSet(linger)) {
        // 0 is accepted and means the same as leaving the option out.
        const auto value = ParseIntInRange(parser.value(linger), 0, 24 * 3600 * 1000);
        if (!value)
            return Fail(QStringLiteral("invalid --linger '%1' (milliseconds, 0 or more)").arg(parser.value(linger)));
        o.lingerMs = *value;
    }

    // Set only here, after every check has passed, so Run vouches for a complete and consistent
    // set of options.
    result.action = SimParseResult::Action::Run;
    return result;
}
