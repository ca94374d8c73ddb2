// The HTTP exchange through libcurl: http and https only, no signals, the answer collected up to its cap.
#include "run/online/score_http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {
// Makes curl_global_init run once per process, before the first easy handle, even when several
// threads send at once.
std::once_flag curl_started;

struct Transfer {
    std::string answer;
    bool too_long = false;
    const std::atomic<bool>* stop = nullptr;
};

// libcurl calls this for each chunk of the body; returning fewer bytes than given makes it abort
// the transfer with a write error.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // With the 1 << 20 cap, a body of 1048576 bytes is kept whole and one byte more ends the
    // transfer.
    if (transfer.answer.size() + bytes > MAX_ANSWER_BYTES) {
        transfer.too_long = true;
        return 0;  // ends the transfer
    }
    transfer.answer.append(data, bytes);
    return bytes;
}

// A nonzero return aborts the transfer, so a set stop flag takes effect at libcurl's next progress
// call.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const Transfer& transfer = *static_cast<const Transfer*>(user);
    return transfer.stop != nullptr && transfer.stop->load() ? 1 : 0;
}
}  // namespace

bool HttpExchange(const HttpCall& call, long& status, std::string& answer, std::string& reason) {
    std::call_once(curl_started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (curl == nullptr) {
        reason = "the HTTP library cannot start";
        return false;
    }
    Transfer transfer;
    transfer.stop = call.stop;
    char error[CURL_ERROR_SIZE] = "";
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, &curl_slist_free_all);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, call.url.c_str());
    // Limits the URL to http and https, so other schemes are refused.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which matters when this runs off the main
    // thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, HTTP_CONNECT_TIMEOUT_S);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, HTTP_TRANSFER_TIMEOUT_S);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    for (const auto& [name, value] : call.headers) {
        // curl_slist_append returns the head of the lengthened list, creating it on the first
        // call; on failure the old list stays owned and is freed on return.
        curl_slist* longer = curl_slist_append(headers.get(), (name + ": " + value).c_str());
        if (longer == nullptr) {
            reason = "out of memory";
            return false;
        }
        (void)headers.release();  // the same list, one line longer
        headers.reset(longer);
    }
    if (headers != nullptr) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (call.body != nullptr) {
        // The body pointer is used during curl_easy_perform, so call.body must outlive this call.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, call.body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body->size()));
    }
    const CURLcode done = curl_easy_perform(c);
    // The status is read even when the transfer failed; libcurl reports 0 when no response came.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Checked before done, since the refused write also makes done an error and the size is the
    // clearer reason.
    if (transfer.too_long) {
        reason = "the server's answer is longer than " + std::to_string(MAX_ANSWER_BYTES) + " bytes";
        return false;
    }
    if (done != CURLE_OK) {
        reason = *error != '\0' ? error : curl_easy_strerror(done);
        return false;
    }
    answer = std::move(transfer.answer);
    return true;
}
