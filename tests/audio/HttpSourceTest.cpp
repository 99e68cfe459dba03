#include "platform/audio/HttpSource.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "FloodServer.h"

using tallyo::test::FloodServer;

namespace {

// The end of a pipeline that checks every byte against the server's body, and holds the first
// buffer until let go: a player far behind its server.
struct Reader {
    std::mutex mutex;
    std::condition_variable changed;
    bool letGo = false;
    size_t received = 0;        // streaming thread only until the pipeline stopped
    std::string firstMismatch;  // likewise

    void release() {
        {
            std::lock_guard lock(mutex);
            letGo = true;
        }
        changed.notify_all();
    }

    static void onHandoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
        auto& reader = *static_cast<Reader*>(data);
        {
            std::unique_lock lock(reader.mutex);
            reader.changed.wait(lock, [&] { return reader.letGo; });
        }
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
        if (reader.firstMismatch.empty() && GST_BUFFER_OFFSET(buffer) != reader.received)
            reader.firstMismatch = "buffer at " + std::to_string(GST_BUFFER_OFFSET(buffer)) + " after " +
                                   std::to_string(reader.received) + " bytes";
        for (size_t i = 0; i < map.size && reader.firstMismatch.empty(); ++i) {
            if (map.data[i] != FloodServer::byteAt(reader.received + i))
                reader.firstMismatch = "byte " + std::to_string(reader.received + i);
        }
        reader.received += map.size;
        gst_buffer_unmap(buffer, &map);
    }
};

// The player's source for an address, read into a Reader; stopped and let go however the test ends.
struct SourcePipeline {
    GstElement* pipeline = nullptr;
    GstElement* source = nullptr;
    Reader reader;

    explicit SourcePipeline(const std::string& url) {
        gst_init(nullptr, nullptr);
        audio::registerHttpSource();
        pipeline = gst_pipeline_new(nullptr);
        source = gst_element_make_from_uri(GST_URI_SRC, url.c_str(), nullptr, nullptr);
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", FALSE, "signal-handoffs", TRUE, nullptr);
        g_signal_connect(sink, "handoff", G_CALLBACK(&Reader::onHandoff), &reader);
        gst_bin_add(GST_BIN(pipeline), sink);
        if (source) {
            gst_bin_add(GST_BIN(pipeline), source);
            gst_element_link(source, sink);
        }
    }
    ~SourcePipeline() {
        reader.release();
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }

    // The pipeline's end: GST_MESSAGE_EOS, GST_MESSAGE_ERROR, or GST_MESSAGE_UNKNOWN after `seconds`.
    GstMessageType waitForEnd(double seconds = 30) {
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* message = gst_bus_timed_pop_filtered(bus, static_cast<GstClockTime>(seconds * GST_SECOND),
                                                         static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        gst_object_unref(bus);
        if (!message) return GST_MESSAGE_UNKNOWN;
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        gst_message_unref(message);
        return type;
    }
};

TEST(HttpSourceTest, ABodyFarAheadOfItsReaderArrivesWholeAndInOrder) {
    const size_t length = size_t{8} << 20;
    FloodServer server(200, length);
    SourcePipeline reading(server.url());
    ASSERT_NE(reading.source, nullptr);
    ASSERT_STREQ(GST_OBJECT_NAME(gst_element_get_factory(reading.source)), "tallyohttpsrc");
    ASSERT_NE(gst_element_set_state(reading.pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);

    // While the reader holds its first buffer the server gets this far ahead, more than the
    // source keeps: the rest waits in the sockets, and the source pauses on what it holds.
    ASSERT_TRUE(server.waitUntilSent(size_t{3} << 20));
    reading.reader.release();

    ASSERT_EQ(reading.waitForEnd(), GST_MESSAGE_EOS);
    EXPECT_EQ(reading.reader.received, length);
    EXPECT_EQ(reading.reader.firstMismatch, "");
}

}  // namespace
