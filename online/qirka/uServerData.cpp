/*
 * Turns channel values into the text a TCP peer reads, and decides what counts as a request and
 * which clients may connect. BuildServerReply formats each item through ValueText and ScaledValue;
 * TServerReply::Set stores that text in Windows-1252, and Answer reads it under the same lock, so
 * the two may run on different threads. The list has no lock of its own, so it must not change
 * while Set reads it.
 */
#include "online/qirka/uServerData.h"

#include <algorithm>
#include <string_view>

#include "foundation/uCodePage.h"
#include "online/qirka/uQirKaTexts.h"

namespace online_qirka {

int TServerDataList::Add(TServerData* Item)
{
    FItems.emplace_back(Item);
    return Count() - 1;
}

TServerData* TServerDataList::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].get() : nullptr;
}

void TServerDataList::Delete(int Index)
{
    // Later items move down by one, so indexes that Add returned for them no longer fit.
    if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

double ScaledValue(int iValue, int wbDP)
{
    static constexpr double cScale[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5};
    // 1234 with wbDP 2 gives 1234 x 0.01 = 12.34; the range check also keeps the index inside the
    // table.
    return wbDP >= 1 && wbDP <= 5 ? iValue * cScale[wbDP] : double(iValue);
}

std::string ValueText(int iValue, int wbDP, const TFormatSettings& Settings)
{
    return FloatToStrF(ScaledValue(iValue, wbDP), ffFixed, 10, std::max(wbDP, 0), Settings);
}

std::string BuildServerReply(const TServerDataList& List, uint8_t RecState, const TFormatSettings& Settings)
{
    std::string r = " ";
    if (List.Count() > 0) r += "Rec=" + std::to_string(RecState) + ";";
    for (int i = 0; i < List.Count(); ++i) {
        const TServerData& d = *List.GetItem(i);
        r += d.sModulName + "," + d.sChannelName + "=" + ValueText(d.iValue, d.wbDP, Settings) + d.sUnitName + ";";
    }
    return r;
}

std::string AnswerRequest(const std::string& Received, const TServerDataList& List, uint8_t RecState,
                          const TFormatSettings& Settings)
{
    return AnswerRequest(Received, Utf8ToCp1252(BuildServerReply(List, RecState, Settings)));
}

std::string AnswerRequest(const std::string& Received, const std::string& Reply)
{
    // The peer's bytes come back as they were: only the appended text is ours.
    if (Received == cServerRequest) return Received + Reply;
    return Received + " not supported";
}

void TServerReply::Set(const TServerDataList& List, uint8_t RecState, const TFormatSettings& Settings)
{
    std::string reply = Utf8ToCp1252(BuildServerReply(List, RecState, Settings));
    // The text is built before the lock is taken, so a waiting Answer is held up only for the
    // swap.
    const std::lock_guard<std::mutex> lock(FLock);
    FReply.swap(reply);
}

std::string TServerReply::Answer(const std::string& Received) const
{
    const std::lock_guard<std::mutex> lock(FLock);
    return AnswerRequest(Received, FReply);
}

bool TakeRequest(std::string& Pending, std::string& Request)
{
    if (Pending.empty()) return false;
    const std::string_view whole(cServerRequest);
    // "QI" waits for more bytes, while "QX" can no longer become the request and is taken at once.
    if (Pending.size() < whole.size() && whole.compare(0, Pending.size(), Pending) == 0) return false;
    const size_t n = std::min(Pending.size(), size_t(cMaxRequestBytes));
    Request = Pending.substr(0, n);
    // What exceeds the limit stays for the next call: 5000 bytes give 4096, then 904.
    Pending.erase(0, n);
    return true;
}

std::string ConnectionSuffix(int Count)
{
    if (Count <= 0) return {};
    if (Count == 1) return " [1 " + rsKaConnection.Text() + "]";
    return " [" + std::to_string(Count) + " " + rsKaConnections.Text() + "]";
}

std::string ServerBindAddress(const std::string& Setting)
{
    const auto b = Setting.find_first_not_of(" \t");
    if (b == std::string::npos) return "127.0.0.1";
    return Setting.substr(b, Setting.find_last_not_of(" \t") - b + 1);
}

bool IsClientAllowed(const std::string& Address, const std::string& AllowList)
{
    bool any = false;
    size_t i = 0;
    while (i < AllowList.size()) {
        const size_t b = AllowList.find_first_not_of(",; \t", i);
        if (b == std::string::npos) break;
        size_t e = AllowList.find_first_of(",; \t", b);
        if (e == std::string::npos) e = AllowList.size();
        any = true;
        if (AllowList.compare(b, e - b, Address) == 0) return true;
        i = e;
    }
    // A list of separators alone counts as empty.
    return !any;
}

} // namespace online_qirka
