// Player: plays one WAV file through the sound card (Qt Multimedia), and
// tells once when playback has ended, by reaching the end or by Stop.
// Built without Qt Multimedia, Open fails and the window says so.
//
//   vemo::gui::Player player;
//   QObject::connect(&player, &Player::Notify, [&] { if (player.Ended()) ... });
//   if (player.Open("/out/temp.wav") && player.Play()) ...
#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace vemo::gui {

class Player : public QObject {
    Q_OBJECT
public:
    explicit Player(QObject* parent = nullptr);
    ~Player() override;

    bool Open(const QString& path);  // false when the player reports an error
    bool Play();
    void Stop();
    void Close();                     // releases the file
    bool Playing() const;
    bool Stopped() const;
    qint64 Position() const;          // milliseconds
    qint64 Length() const;            // milliseconds, 0 until known
    QString ErrorText() const;

signals:
    // A command completed: playback reached its end, was stopped, or failed.
    void Notify();
    // The length became known.
    void LengthChanged(qint64 ms);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vemo::gui
