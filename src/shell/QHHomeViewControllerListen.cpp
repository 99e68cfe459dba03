// The home's daily lessons: loading the block, and playing its lessons one after the other on
// the app's one shared stream, following what the lesson page announces.
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/audio/AudioStream.h"
#include "shell/AppDelegate.h"
#include "shell/QHHomeViewController.h"

// Plays the block's lessons as a chain of streams. loadListenData fills listenArray, startVoice
// goes back to the first lesson and builds one stream per lesson in the same order, and each
// stream's state handler leads to audioStreamStateChanged, which starts the next one. The stream
// being played is held by the current user object, not by this screen. currentListen indexes both
// listenArray and audioStreamList, so their order must match; emptying audioStreamList is how a
// run is ended.
std::shared_ptr<audio::AudioStream> QHHomeViewController::sharedStream() const { return currentUser()->audioStream; }

void QHHomeViewController::setSharedStream(std::shared_ptr<audio::AudioStream> stream) {
    currentUser()->audioStream = std::move(stream);
}

void QHHomeViewController::loadListenData() {
    Json parameters = currentUser()->mustParameters();
    // Writing a string key into a JSON array, string or number throws, so anything but an object
    // is replaced first.
    if (!parameters.is_object()) parameters = Json::object();
    parameters["pagenum"] = "3";
    auto weak = weakSelf();
    track(HTTPManager::listenDaily_itemlist(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            // Set on success and on failure alike: the bit says that an answer came, not that it
            // held lessons.
            self->firstAnswers_ |= kListenLoad;
            self->listenArray = data.is_array() ? data : Json::array();
            (void)self->table->reloadSections({kListenSection}, ui::TableViewRowAnimation::Automatic);
            // The count as loaded, before voiceStart puts a lesson at the head; the comparison
            // there relies on it.
            self->audioCount = static_cast<int64_t>(self->listenArray.size());
            self->currentListen = 0;
        },
        [weak](bool, const api::Message&) {
            if (auto self = weak.lock()) self->firstAnswers_ |= kListenLoad;
        }));
}

void QHHomeViewController::showMoreListen() { pushScreen("QHListenListViewController"); }

void QHHomeViewController::didClickRetryBtn() { loadListenData(); }

void QHHomeViewController::didClickPlayBtn() {
    auto shared = sharedStream();
    if (shared && shared->isPlaying()) {
        // The stopped state that follows finds no next lesson.
        shared->stop();
        audioStreamList.clear();
        return;
    }
    startVoice();
}

void QHHomeViewController::startVoice() {
    currentListen = 0;
    initAudioStreamList();
}

void QHHomeViewController::initAudioStreamList() {
    if (auto shared = sharedStream()) shared->stop();
    audioStreamList.clear();
    if (listenArray.empty()) return;

    auto weak = weakSelf();
    for (const auto& lesson : listenArray) {
        auto stream = audio::AudioStream::make(strValue(lesson, "ld_filesrc").value_or(""));
        // The stream owns this handler, so a strong pointer to itself in it would keep the stream
        // alive for good.
        std::weak_ptr<audio::AudioStream> weakStream = stream;
        stream->setFailureHandler([](const std::string&) {});
        stream->setCompletionHandler([] {});
        stream->setStateHandler([weak, weakStream](audio::StreamState state) {
            auto self = weak.lock();
            auto stream = weakStream.lock();
            if (self && stream) self->audioStreamStateChanged(stream, static_cast<int32_t>(state));
        });
        stream->tag = longValue(lesson, "id");
        stream->setVolume(1.0);
        audioStreamList.push_back(stream);
        // The first stream is started after it was pushed, so a Playing notice finds it at index
        // 0. The others wait for audioStreamStateChanged.
        if (audioStreamList.size() == 1) {
            stream->play();
            setSharedStream(stream);
            refreshListenCell(stream);
        }
    }
}

void QHHomeViewController::audioStreamStateChanged(const std::shared_ptr<audio::AudioStream>& stream, int32_t state) {
    // Gives null outside the list, which is how the end of the sequence and an emptied list both
    // show.
    auto at = [this](int64_t index) -> std::shared_ptr<audio::AudioStream> {
        if (index < 0 || static_cast<size_t>(index) >= audioStreamList.size()) return nullptr;
        return audioStreamList[static_cast<size_t>(index)];
    };
    if (state == static_cast<int32_t>(audio::StreamState::Playing)) {
        refreshListenCell(at(currentListen));
    } else if (state == static_cast<int32_t>(audio::StreamState::Stopped)) {
        // Only the stream that is still the shared one moves the sequence on: a stream that was
        // replaced (by the lesson page, or by a new run of the block) must not stop its
        // successor and start a second lesson beside it.
        if (stream != sharedStream()) return;
        // With three lessons, the end of the first moves the index from 0 to 1 and plays the
        // second. The end of the third makes it 3: the list is cleared, next is null, and the
        // shared stream and the cell's stream become null too.
        ++currentListen;
        if (currentListen >= static_cast<int64_t>(listenArray.size())) audioStreamList.clear();
        if (auto shared = sharedStream()) shared->stop();
        auto next = at(currentListen);
        if (next) next->play();
        setSharedStream(next);
        refreshListenCell(next);
    }
}

void QHHomeViewController::refreshListenCell(const std::shared_ptr<audio::AudioStream>& stream) {
    if (!table) return;
    auto cell = std::dynamic_pointer_cast<QHHomeListenCell>(table->cellForRow({kListenSection, 0}));
    if (!cell) return;
    cell->audioStream = stream;
    cell->dataArray = listenArray;
    cell->updateData();
}

bool QHHomeViewController::isHaveVoice(const Json& lesson) const {
    const int64_t id = longValue(lesson, "ld_id");
    for (const auto& record : listenArray)
        if (longValue(record, "ld_id") == id) return true;
    return false;
}

// With three loaded lessons, a first outside lesson makes the list four long; a second finds 4 > 3
// and replaces index 0 instead of growing the list. A lesson already listed by "ld_id" just
// refreshes the cell and restarts nothing.
void QHHomeViewController::voiceStart(const Json& lesson) {
    if (isHaveVoice(lesson)) {
        refreshListenCell(sharedStream());
        return;
    }
    // At most one lesson from elsewhere stands at the head of the block.
    if (static_cast<int64_t>(listenArray.size()) > audioCount && !listenArray.empty()) listenArray[0] = lesson;
    else listenArray.insert(listenArray.begin(), lesson);
    startVoice();
}

void QHHomeViewController::voiceEnd(const Json&) { audioStreamList.clear(); }
