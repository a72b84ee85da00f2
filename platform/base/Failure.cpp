/*
 * Supplies the generic message texts for numeric failure codes, the what() text encoded on demand,
 * and the mapping of standard exceptions to Failure.
 */
#include "platform/base/Failure.h"

#include <QHash>

#include <new>

namespace vrm {

QString Failure::genericText(long code) {
    // The suite's generic texts of the codes it raises itself; any other code reads as
    // an application-defined failure.
    static const QHash<long, QString> texts = {
        {3, QStringLiteral("沒有 GoSub 的 Return")},
        {5, QStringLiteral("程序呼叫或引數不正確")},
        {6, QStringLiteral("溢位")},
        {7, QStringLiteral("記憶體不足")},
        {9, QStringLiteral("陣列索引超出範圍")},
        {11, QStringLiteral("除數為零")},
        {13, QStringLiteral("型態不符合")},
        {51, QStringLiteral("內部錯誤")},
        {52, QStringLiteral("檔案名稱或檔案號碼不正確")},
        {53, QStringLiteral("找不到檔案")},
        {55, QStringLiteral("檔案已開啟")},
        {57, QStringLiteral("裝置 I/O 錯誤")},
        {58, QStringLiteral("檔案已存在")},
        {61, QStringLiteral("磁碟已滿")},
        {70, QStringLiteral("沒有使用權限")},
        {75, QStringLiteral("路徑/檔案存取錯誤")},
        {76, QStringLiteral("找不到路徑")},
        {91, QStringLiteral("沒有設定物件變數或 With 區塊變數")},
        {94, QStringLiteral("不正確的使用 Null")},
        {3021, QStringLiteral("目前的記錄已被刪除或是在檔案的開頭或結尾")},
        {3265, QStringLiteral("在對應所要求名稱或序數的集合中，找不到項目")},
        {-2147467259, QStringLiteral("未指定的錯誤")},
        {-2147217900, QStringLiteral("命令文字執行錯誤")},
        {-2147217871, QStringLiteral("逾時已過期")},
    };
    return texts.value(code, QStringLiteral("應用程式定義或物件定義錯誤"));
}

const char* Failure::what() const noexcept {
    // The UTF-8 bytes are made on first call and kept in the object, so the returned pointer stays
    // valid while the Failure lives. A non-empty description is not encoded again on later calls.
    if (m_what.isEmpty()) m_what = m_description.toUtf8();
    return m_what.constData();
}

Failure failureOf(const std::exception& e) {
    // Out-of-memory gets its own code with no message text. Any other exception becomes Internal,
    // with its what() decoded from the local 8-bit encoding.
    if (dynamic_cast<const std::bad_alloc*>(&e)) return Failure(ErrCode::OutOfMemory);
    return Failure(ErrCode::Internal, QString::fromLocal8Bit(e.what()));
}

}  // namespace vrm
