#pragma once
// The signals one window plots, by name ("Message.Signal"), in the order they were chosen, at most
// kMaxCurves. It tells the window's signal store which signals to keep over time, and asks again
// whenever the databases change: a name no loaded database knows stays chosen (the project keeps
// it) and plots again once a database that has it is loaded. The project's sidecar keeps the
// names in the window's object:
//   "plots": [ "EngineData.EngineSpeed", "Gearbox.Gear" ]
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class CConnection;
struct MessageDef;
struct SignalDef;
struct SignalEntry;
class SignalSeries;

class PlottedSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxCurves = 32;

    struct Curve {
        QString name; // "Message.Signal"
        // Null while no loaded database knows the name.
        const MessageDef* message = nullptr;
        const SignalDef* signal = nullptr;
        const SignalSeries* series = nullptr;
        uint32_t index = 0; // among the databases' signals (SignalStore numbering)
    };

    explicit PlottedSignals(CConnection& connection, QObject* parent = nullptr);

    CConnection& Connection() const { return m_connection; }
    const std::vector<Curve>& Curves() const { return m_curves; }
    bool Contains(const QString& name) const;
    // Adds or removes a curve. False when kMaxCurves are plotted already (nothing changes).
    bool SetPlotted(const QString& name, bool on);
    QStringList Names() const;
    // Replaces every curve (a project's names; more than kMaxCurves: the first ones).
    void SetNames(const QStringList& names);
    // The connection's databases were replaced: looks every name up again.
    void DatabasesChanged();

    static QString NameOf(const SignalEntry& entry);
    static QStringList NamesFromJson(const QJsonObject& window);
    // Writes the "plots" key (removes it for no curves); the window's other keys stay.
    static void WriteNames(const QStringList& names, QJsonObject& window);

Q_SIGNALS:
    // Curves were added, removed or looked up again.
    void changed();
    // SetPlotted added or removed a curve (the project changed; a project's names do not).
    void edited();

private:
    void Resolve(Curve& curve);

    CConnection& m_connection;
    std::vector<Curve> m_curves;
};
