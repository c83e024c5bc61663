#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "document/rgb_color.h"

#include "support/picture_fixtures.h"

namespace pfg::apptest {

// A template of 60 x 40: a white background, a landscape frame (30 x 20 at
// 4, 4) and a portrait frame (10 x 20 at 44, 4), each with its mask above it.
// Tagged, it counts one landscape and one portrait frame.
void SaveTwoFrameTemplate(const std::filesystem::path& file);

using test::WriteSolidJpeg;

// An install folder with one green landscape and one blue portrait photo and,
// when asked, one background picture.
void MakeInstallFolder(const std::filesystem::path& folder, bool withBackground);

// The folder as the windows take it: with a trailing separator.
QString FolderText(const std::filesystem::path& folder);

std::string ReadFileBytes(const std::filesystem::path& file);

// Accepts every modal message box that comes up while it lives (or presses
// its button captioned `answer`, when it has one) and records its caption,
// text, details, icon and button count, so that a wrong message fails a test
// instead of hanging it.
class MessageWatch {
public:
    MessageWatch();
    ~MessageWatch();
    QStringList Texts() const { return texts_; }
    QStringList Captions() const { return captions_; }
    QStringList Details() const { return details_; }
    QList<int> Icons() const { return icons_; }
    bool AllHadOneButton() const { return allOneButton_; }

    // Runs once per box, before the box is accepted.
    std::function<void(const QString& text)> onMessage;
    QString answer;

private:
    void Check();

    QTimer timer_;
    QStringList texts_;
    QStringList captions_;
    QStringList details_;
    QList<int> icons_;
    bool allOneButton_ = true;
};

// Runs `act` once, at the first point where a batch lets window messages run
// while status() reads `want`, as a user acting then would.
class AtStatus {
public:
    AtStatus(std::function<QString()> status, QString want, std::function<void()> act);
    bool Done() const { return done_; }

private:
    std::function<QString()> status_;
    QString want_;
    std::function<void()> act_;
    QTimer timer_;
    bool done_ = false;
};

}  // namespace pfg::apptest
