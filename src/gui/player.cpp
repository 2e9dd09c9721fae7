/*
 * Wraps a QMediaPlayer behind a private Impl, turning its stop, end-of-media and error signals
 * into one Notify signal and keeping the last error text for ErrorText. Built without multimedia
 * support, the same interface opens and plays nothing and always reports stopped.
 */
#include "player.h"

#include <QUrl>

#ifdef VEMO_HAVE_MULTIMEDIA
#include <QAudioOutput>
#include <QMediaPlayer>
#endif

namespace vemo::gui {

#ifdef VEMO_HAVE_MULTIMEDIA

struct Player::Impl {
    QMediaPlayer media;
    QAudioOutput output;
    // Last error text from errorOccurred; cleared by each Open.
    QString error;
};

Player::Player(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>()) {
    impl_->media.setAudioOutput(&impl_->output);
    // A stop and the end of media each emit Notify; listeners then query the state.
    connect(&impl_->media, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
        if (s == QMediaPlayer::StoppedState) emit Notify();
    });
    connect(&impl_->media, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia) emit Notify();
    });
    connect(&impl_->media, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        // An error with no text still leaves a non-empty message, so Open and Play see it.
        impl_->error = text.isEmpty() ? QStringLiteral("media error") : text;
        emit Notify();
    });
    connect(&impl_->media, &QMediaPlayer::durationChanged, this, &Player::LengthChanged);
}

Player::~Player() = default;

bool Player::Open(const QString& path) {
    impl_->error.clear();
    impl_->media.setSource(QUrl::fromLocalFile(path));
    // Open and Play fail on an error the player reports at once or one already captured; errors
    // raised later arrive through Notify and ErrorText.
    return impl_->media.error() == QMediaPlayer::NoError && impl_->error.isEmpty();
}

bool Player::Play() {
    impl_->media.play();
    return impl_->media.error() == QMediaPlayer::NoError && impl_->error.isEmpty();
}

void Player::Stop() { impl_->media.stop(); }
void Player::Close() { impl_->media.setSource(QUrl()); }
bool Player::Playing() const { return impl_->media.playbackState() == QMediaPlayer::PlayingState; }
bool Player::Stopped() const { return impl_->media.playbackState() == QMediaPlayer::StoppedState; }
qint64 Player::Position() const { return impl_->media.position(); }
qint64 Player::Length() const { return impl_->media.duration(); }
QString Player::ErrorText() const { return impl_->error; }

#else

struct Player::Impl {};

Player::Player(QObject* parent) : QObject(parent) {}
Player::~Player() = default;
bool Player::Open(const QString&) { return false; }
bool Player::Play() { return false; }
// Stop still emits Notify, as a real stop would.
void Player::Stop() { emit Notify(); }
void Player::Close() {}
bool Player::Playing() const { return false; }
bool Player::Stopped() const { return true; }
qint64 Player::Position() const { return 0; }
qint64 Player::Length() const { return 0; }
QString Player::ErrorText() const { return QStringLiteral("built without Qt Multimedia"); }

#endif

}  // namespace vemo::gui
