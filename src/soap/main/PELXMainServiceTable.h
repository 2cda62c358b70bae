/*
 * Describes the main service as data for the preprocessor: one macro lists the records, one lists
 * the operations, and a field macro for each record or request gives its members as a name and a
 * kind. The row macros arrive as arguments, so the including code decides what a row becomes, and
 * the table can be expanded more than once. A field macro is tied to its row by name alone
 * (service, record or operation, then _FIELDS), so a rename must be made in both places. A list
 * stands after its element record and before the records that hold it. Member order is message
 * order, so moving a row changes what is sent or expected.
 */
#pragma once
// The main service (SOAP 1.1): its records and operations, in wire and binding order.

#define PELXMainService_RECORDS(RECORD, LIST, S)                                  \
    LIST(S, ArrayOfString, string, Text, addString)                               \
    RECORD(S, HttpAndSize)                                                        \
    RECORD(S, LoginData)                                                          \
    RECORD(S, Content)                                                            \
    LIST(S, ArrayOfContent, Content, PELXMainService_Content, addContent)         \
    RECORD(S, GroupName)                                                          \
    LIST(S, ArrayOfGroupName, GroupName, PELXMainService_GroupName, addGroupName) \
    RECORD(S, DisGroupName)                                                       \
    RECORD(S, DisContent)                                                         \
    RECORD(S, LoginDataNew)                                                       \
    RECORD(S, SendContent)                                                        \
    RECORD(S, Prog)                                                               \
    LIST(S, ArrayOfProg, Prog, PELXMainService_Prog, addProg)                     \
    RECORD(S, Obj)                                                                \
    LIST(S, ArrayOfObj, Obj, PELXMainService_Obj, addObj)                         \
    RECORD(S, ObjBox)                                                             \
    RECORD(S, pelxSmsRecv)                                                        \
    RECORD(S, modifyApns_iphoneid1_B)                                             \
    RECORD(S, modifyApns_iphoneid1_BResponse)

// Complex records, in wire order.
#define PELXMainService_HttpAndSize_FIELDS(F) \
    F(http, Text)                             \
    F(size_, Number)
// The answer to pelxverifymod_B. LoginDataNew begins with these same four fields, but the two
// lists are written out separately, so a change to one does not reach the other.
#define PELXMainService_LoginData_FIELDS(F) \
    F(bname, Text)                          \
    F(bid, Number)                          \
    F(umcid, Number)                        \
    F(intr, Text)
// The row type of ArrayOfContent. That list is the whole answer of viewMsgNew_B and travels as
// dcall inside the answers of disviewgroupall_B and contentinsert_B, so a field changed here
// changes all three. sendtime is text, so code that compares times has to parse it first.
#define PELXMainService_Content_FIELDS(F) \
    F(content, Text)                      \
    F(conid, Number)                      \
    F(sendtime, Text)                     \
    F(type, Number)                       \
    F(inputdescribe, Text)                \
    F(media, Number)                      \
    F(path, Text)
// The row type of ArrayOfGroupName, which searchGroupCustomNotme_B and the two getDeptPhone
// operations answer directly and getDisAll_B answers inside DisGroupName. The news service has a
// record with the same three fields, but it is a different C++ type, so rows have to be copied
// field by field to pass from one to the other.
#define PELXMainService_GroupName_FIELDS(F) \
    F(bname, Text)                          \
    F(bid, Number)                          \
    F(intr, Text)
// Puts one number beside the group list, so a caller of getDisAll_B finds the rows one level
// deeper, in gall, than a caller of an operation that answers the list itself.
#define PELXMainService_DisGroupName_FIELDS(F) \
    F(gall, PELXMainService_ArrayOfGroupName)  \
    F(tgif, Number)
// The answer to disviewgroupall_B: the rows in dcall and three numbers beside them. XML element
// names are case-sensitive, so the mixed capitals of disGNUM, disENUM and disID have to stay as
// they are.
#define PELXMainService_DisContent_FIELDS(F) \
    F(dcall, PELXMainService_ArrayOfContent) \
    F(disGNUM, Number)                       \
    F(disENUM, Number)                       \
    F(disID, Number)
// Both login operations of this binding answer this record, so one reader serves students and
// teachers. The version-2 login service has a LoginDataNew of its own that starts with these nine
// fields in the same order and goes on with 26 more. The two are separate types, and a field added
// there does not appear here.
#define PELXMainService_LoginDataNew_FIELDS(F) \
    F(bname, Text)                             \
    F(bid, Number)                             \
    F(umcid, Number)                           \
    F(intr, Text)                              \
    F(isinformation, Number)                   \
    F(ismail, Number)                          \
    F(mail, Text)                              \
    F(sid, Text)                               \
    F(username, Text)
// The answer to contentinsert_B. Its own number is conID, while the rows inside dcall spell theirs
// conid; the two are different elements, told apart by level and by case.
#define PELXMainService_SendContent_FIELDS(F) \
    F(dcall, PELXMainService_ArrayOfContent)  \
    F(conID, Number)
// The row type for SearchStudent and SearchStudentByPage. lid is text, so a value such as 007
// keeps its leading zeros, which a number would lose. The news service also has a Prog, with 19
// fields that include these four in the same order, but the types are unrelated.
#define PELXMainService_Prog_FIELDS(F) \
    F(lname, Text)                     \
    F(lid, Text)                       \
    F(describe, Text)                  \
    F(ch, Number)
// One item with its three values together. GetBjByXy, GetAllData and GetHas answer lists of it, so
// they can share one reader.
#define PELXMainService_Obj_FIELDS(F) \
    F(obj_dm, Text)                   \
    F(obj_mc, Text)                   \
    F(obj_extension, Text)
// Carries the names of Obj's three members, but here each one is a whole list of strings, a column
// and not a value. Item n has to be put together from position n of each list. Nothing in the
// record ties the lengths together: with three strings in obj_dm and two in obj_mc, index 2 exists
// only in the first, so check each list before indexing it.
#define PELXMainService_ObjBox_FIELDS(F)     \
    F(obj_dm, PELXMainService_ArrayOfString) \
    F(obj_mc, PELXMainService_ArrayOfString) \
    F(obj_extension, PELXMainService_ArrayOfString)
// The answer of both savePelxSmsRecv and getPelxSmsRecv, so what is read after saving has the same
// form as what is fetched later. Subcount is text although Type is a number, so arithmetic on it
// needs a conversion first. The member here is Id_ with a capital, while the two requests use id_.
#define PELXMainService_pelxSmsRecv_FIELDS(F) \
    F(Id_, Number)                            \
    F(Subcount, Text)                         \
    F(Type, Number)

// Records of the device-token operation of the login service, mirrored here; no
// operation of this binding sends them.
#define PELXMainService_modifyApns_iphoneid1_B_FIELDS(F) \
    F(mcid, Text)                                        \
    F(iphoneid, Text)                                    \
    F(uip, Text)                                         \
    F(uid, Number)
// A wrapper with one field, named after the operation with Result added, as ASP.NET services name
// their answers. The version-2 table lists the same operation with a plain XsdBoolean result and
// has no record for the wrapper.
#define PELXMainService_modifyApns_iphoneid1_BResponse_FIELDS(F) F(modifyApns_iphoneid1_BResult, XsdBoolean)

// The 45 operations in binding order, with the kind of their result. UpdatePass has no
// request record (its envelope has no Body); loginloginsert_B answers a record without
// a field.
#define PELXMainService_OPERATIONS(OP, S)                                  \
    OP(S, REQ, ververify_B, PELXMainService_ArrayOfString)                 \
    OP(S, REQ, ververifynew_B, PELXMainService_ArrayOfString)              \
    OP(S, REQ, verupdateaddr_B, PELXMainService_HttpAndSize)               \
    OP(S, REQ, loginloginsert_B)                                           \
    OP(S, REQ, getLong_B, Text)                                            \
    OP(S, REQ, viewMsgNew_B, PELXMainService_ArrayOfContent)               \
    OP(S, REQ, getDisAll_B, PELXMainService_DisGroupName)                  \
    OP(S, REQ, pelxverifymod_B, PELXMainService_LoginData)                 \
    OP(S, REQ, disviewgroupall_B, PELXMainService_DisContent)              \
    OP(S, REQ, searchGroupCustomNotme_B, PELXMainService_ArrayOfGroupName) \
    OP(S, REQ, insertFunctionrecords_B, XsdBoolean)                        \
    OP(S, REQ, ModifyPhoneByMcid_B, XsdBoolean)                            \
    OP(S, REQ, ModifyIntrByMcid_B, XsdBoolean)                             \
    OP(S, REQ, AddOpinion_B, XsdBoolean)                                   \
    OP(S, REQ, modifyApns_iphoneid_B, XsdBoolean)                          \
    OP(S, REQ, contentinsert_B, PELXMainService_SendContent)               \
    OP(S, REQ, InformationPhoneUpdate_B, XsdBoolean)                       \
    OP(S, REQ, loginverifystudent_B, PELXMainService_LoginDataNew)         \
    OP(S, REQ, loginverifyteacherfd_B, PELXMainService_LoginDataNew)       \
    OP(S, REQ, InformationInsert_B, Text)                                  \
    OP(S, REQ, InformationMailUpdate_B, Text)                              \
    OP(S, REQ, UpdatePassByumcid, Number)                                  \
    OP(S, REQ, viewContent, Text)                                          \
    OP(S, REQ, ClassNameJ2ME, Text)                                        \
    OP(S, REQ, ClassNameAndroid, Text)                                     \
    OP(S, REQ, Test_SearchStudent, Text)                                   \
    OP(S, REQ, SearchStudent, PELXMainService_ArrayOfProg)                 \
    OP(S, REQ, SearchStudentByPage, PELXMainService_ArrayOfProg)           \
    OP(S, REQ, GetAllData_Old, PELXMainService_ObjBox)                     \
    OP(S, REQ, GetBjByXy, PELXMainService_ArrayOfObj)                      \
    OP(S, REQ, GetAllData, PELXMainService_ArrayOfObj)                     \
    OP(S, REQ, Insert, XsdBoolean)                                         \
    OP(S, REQ, Delete, XsdBoolean)                                         \
    OP(S, REQ, GetHas, PELXMainService_ArrayOfObj)                         \
    OP(S, REQ, GetStudyState, Text)                                        \
    OP(S, REQ, viewWeather, PELXMainService_ArrayOfString)                 \
    OP(S, REQ, getDeptPhone_S, PELXMainService_ArrayOfGroupName)           \
    OP(S, REQ, getDeptPhoneByPage_S, PELXMainService_ArrayOfGroupName)     \
    OP(S, NOREQ, UpdatePass, Text)                                         \
    OP(S, REQ, getCustomName_S, Text)                                      \
    OP(S, REQ, contentinsert_school, XsdBoolean)                           \
    OP(S, REQ, saveFileOfPic, XsdBoolean)                                  \
    OP(S, REQ, downLoadFileOfPic, Bytes)                                   \
    OP(S, REQ, savePelxSmsRecv, PELXMainService_pelxSmsRecv)               \
    OP(S, REQ, getPelxSmsRecv, PELXMainService_pelxSmsRecv)

// Request fields in wire order. One element name may change kind from one operation to
// the next (mcid is a number in ververify_B and a text in insertFunctionrecords_B;
// ClassNameAndroid sends as texts what loginloginsert_B sends partly as numbers): the
// server's schema decides, so each operation keeps its own.
#define PELXMainService_ververify_B_FIELDS(F) \
    F(type, Text)                             \
    F(tec, Text)                              \
    F(ver, Number)                            \
    F(mcid, Number)
// The fields of ververify_B without the closing mcid, for a caller that has no mcid to send. Both
// operations answer a plain list of strings, so the result can be read in the same way.
#define PELXMainService_ververifynew_B_FIELDS(F) \
    F(type, Text)                                \
    F(tec, Text)                                 \
    F(ver, Number)
// Leaves out ver as well as mcid. The answer is the HttpAndSize record, a text and a number read
// by name, and not the list of strings that the two operations before it answer.
#define PELXMainService_verupdateaddr_B_FIELDS(F) \
    F(type, Text)                                 \
    F(tec, Text)
// The answer holds no value, so a caller can learn only whether the call itself went through. Here
// latD and lngD come before addr and city; ClassNameAndroid places them after, so the two lists
// cannot be swapped even where the names agree.
#define PELXMainService_loginloginsert_B_FIELDS(F) \
    F(actionname, Text)                            \
    F(mcid, Number)                                \
    F(latD, Number)                                \
    F(lngD, Number)                                \
    F(addr, Text)                                  \
    F(city, Text)
// The six fields of loginloginsert_B in the same order, with mcidother added at the end. Unlike
// that operation it answers a text, so there is a result to read.
#define PELXMainService_getLong_B_FIELDS(F) \
    F(actionname, Text)                     \
    F(mcid, Number)                         \
    F(latD, Number)                         \
    F(lngD, Number)                         \
    F(addr, Text)                           \
    F(city, Text)                           \
    F(mcidother, Number)
// An operation with a single field still needs its own macro, because its row in the operation
// table finds the fields by name. No page is sent, and the answer is the bare list of Content
// rows.
#define PELXMainService_viewMsgNew_B_FIELDS(F) F(mcid, Number)
// box comes first here but last in disviewgroupall_B and searchGroupCustomNotme_B. Order belongs
// to each operation, so a field list cannot be copied from a neighbour without checking it.
#define PELXMainService_getDisAll_B_FIELDS(F) \
    F(box, Text)                              \
    F(distype, Number)                        \
    F(mcid, Number)
// The present pair and the new pair travel in one message, in the order tgname, tgpass, tgnamenew,
// tgpassnew. All four are texts, so values given in the wrong order would still compile and be
// sent.
#define PELXMainService_pelxverifymod_B_FIELDS(F) \
    F(tgname, Text)                               \
    F(tgpass, Text)                               \
    F(tgnamenew, Text)                            \
    F(tgpassnew, Text)                            \
    F(mcid, Number)
// The caller names the page but sends no page size, so the number of rows in a page is the
// server's choice and should not be assumed.
#define PELXMainService_disviewgroupall_B_FIELDS(F) \
    F(pagenow, Number)                              \
    F(mcid, Number)                                 \
    F(box, Text)
// pagenow is third here and first in disviewgroupall_B. The three leading fields are all numbers,
// so their kinds do not reveal a value put in the wrong place.
#define PELXMainService_searchGroupCustomNotme_B_FIELDS(F) \
    F(mcid, Number)                                        \
    F(bid, Number)                                         \
    F(pagenow, Number)                                     \
    F(box, Text)
// All five fields are texts, ver included, although ververify_B sends ver as a number. A caller
// that holds numbers has to format them first.
#define PELXMainService_insertFunctionrecords_B_FIELDS(F) \
    F(str, Text)                                          \
    F(mcid, Text)                                         \
    F(type, Text)                                         \
    F(tec, Text)                                          \
    F(ver, Text)
// mcid is a text in this request and the next three, and all four operations answer XsdBoolean. A
// false answer arrives in a call that succeeded, so callers have to test the value as well as the
// error.
#define PELXMainService_ModifyPhoneByMcid_B_FIELDS(F) \
    F(mcid, Text)                                     \
    F(phone, Text)
#define PELXMainService_ModifyIntrByMcid_B_FIELDS(F) \
    F(mcid, Text)                                    \
    F(intr, Text)
#define PELXMainService_AddOpinion_B_FIELDS(F) \
    F(mcid, Text)                              \
    F(opinioncontent, Text)
// The version-2 service's modifyApns_iphoneid1_B starts with these two fields and adds uip and
// uid. The names differ by a single digit, so check which operation, and which service, a caller
// means.
#define PELXMainService_modifyApns_iphoneid_B_FIELDS(F) \
    F(mcid, Text)                                       \
    F(iphoneid, Text)
// mcid and tomcid are two numbers side by side; exchanging them still gives a well-formed message,
// with the two ids reversed.
#define PELXMainService_contentinsert_B_FIELDS(F) \
    F(content, Text)                              \
    F(mcid, Number)                               \
    F(tomcid, Number)                             \
    F(sendtime, Text)
// Has the same shape as InformationMailUpdate_B: an id, the old value, the new value and pass. The
// results differ, though: this operation answers XsdBoolean and the mail one answers Text, so they
// cannot share result handling.
#define PELXMainService_InformationPhoneUpdate_B_FIELDS(F) \
    F(mid, Number)                                         \
    F(oldmphone, Text)                                     \
    F(newmphone, Text)                                     \
    F(pass, Text)
// The teacher login sends these same five texts with type put in after tec, which moves logininfo
// from fourth place to fifth.
#define PELXMainService_loginverifystudent_B_FIELDS(F) \
    F(loginname, Text)                                 \
    F(loginpass, Text)                                 \
    F(tec, Text)                                       \
    F(logininfo, Text)                                 \
    F(strbak, Text)
#define PELXMainService_loginverifyteacherfd_B_FIELDS(F) \
    F(loginname, Text)                                   \
    F(loginpass, Text)                                   \
    F(tec, Text)                                         \
    F(type, Text)                                        \
    F(logininfo, Text)                                   \
    F(strbak, Text)
// The four informationbak fields are separate elements and not a list, so each keeps its own place
// even when a caller has nothing to put in it. isinformation is a number and closes the request.
#define PELXMainService_InformationInsert_B_FIELDS(F) \
    F(mid, Number)                                    \
    F(mphone, Text)                                   \
    F(mail, Text)                                     \
    F(qq, Text)                                       \
    F(informationbak1, Text)                          \
    F(informationbak2, Text)                          \
    F(informationbak3, Text)                          \
    F(informationbak4, Text)                          \
    F(isinformation, Number)
// The answer is a text, so its mere presence does not show success: a text that says false is
// still a non-empty string. Look at the content.
#define PELXMainService_InformationMailUpdate_B_FIELDS(F) \
    F(mid, Number)                                        \
    F(oldmail, Text)                                      \
    F(newmail, Text)                                      \
    F(pass, Text)
// The only operation in this table that answers a Number. It is neither a truth value nor a
// message, so the caller has to compare it with the number it expects. UpdatePass is a separate
// operation, without a field macro.
#define PELXMainService_UpdatePassByumcid_FIELDS(F) \
    F(schoolsid, Text)                              \
    F(umcid, Number)                                \
    F(tgname, Text)                                 \
    F(tgpassnew, Text)
// Answers one text and not a Content record, so the caller gets none of the fields that
// viewMsgNew_B delivers with each row.
#define PELXMainService_viewContent_FIELDS(F) \
    F(mcid, Number)                           \
    F(key, Text)
#define PELXMainService_ClassNameJ2ME_FIELDS(F) F(mcid, Text)
// Holds the same six names as loginloginsert_B in another order: mcid leads, actionname follows,
// and the place names come before latD and lngD. The two coordinates have to be formatted as text
// before the call.
#define PELXMainService_ClassNameAndroid_FIELDS(F) \
    F(mcid, Text)                                  \
    F(actionname, Text)                            \
    F(addr, Text)                                  \
    F(city, Text)                                  \
    F(latD, Text)                                  \
    F(lngD, Text)
#define PELXMainService_Test_SearchStudent_FIELDS(F) F(value, Text)
// SearchStudentByPage sends these three fields and then page, and both answer ArrayOfProg, so a
// caller can change to paging without touching the code that reads the rows. The news service has
// an operation with this name and these fields, but its rows are its own Prog type.
#define PELXMainService_SearchStudent_FIELDS(F) \
    F(mcid, Number)                             \
    F(type, Text)                               \
    F(xh_or_xm, Text)
// The first three fields are written out again and not taken from SearchStudent, so a change to
// the search has to be made in both macros.
#define PELXMainService_SearchStudentByPage_FIELDS(F) \
    F(mcid, Number)                                   \
    F(type, Text)                                     \
    F(xh_or_xm, Text)                                 \
    F(page, Number)
// Sends fdydm where GetAllData sends mcid, and answers the three columns of ObjBox where
// GetAllData answers Obj rows. Moving a caller from one to the other therefore changes both the
// argument and the reader.
#define PELXMainService_GetAllData_Old_FIELDS(F) F(fdydm, Text)
// Neither the request nor the ArrayOfObj answer carries a page size or a total, so the caller has
// to judge from the rows themselves when to stop asking.
#define PELXMainService_GetBjByXy_FIELDS(F) \
    F(xydm, Text)                           \
    F(page, Number)
#define PELXMainService_GetAllData_FIELDS(F) F(mcid, Text)
// The whole content goes in one text. Its inner format is a matter between caller and server,
// which the field kinds here cannot check.
#define PELXMainService_Insert_FIELDS(F) F(obj_str, Text)
// Not the mirror image of Insert: the item is named by separate fields, while Insert packs
// everything into obj_str. Both answer XsdBoolean.
#define PELXMainService_Delete_FIELDS(F) \
    F(mcid, Text)                        \
    F(classid, Text)                     \
    F(uip, Text)
// The request and the answer type are the same as for GetAllData, so only the operation name
// separates the two; a mix-up would compile and decode without an error.
#define PELXMainService_GetHas_FIELDS(F) F(mcid, Text)
#define PELXMainService_GetStudyState_FIELDS(F) F(bjdm, Text)
// The answer is a bare list of strings, so position alone tells one value from another. Check the
// length before reading a given index.
#define PELXMainService_viewWeather_FIELDS(F) F(city, Text)
// Sends no page, while getDeptPhoneByPage_S adds one; both answer ArrayOfGroupName, so the rows
// are read alike.
#define PELXMainService_getDeptPhone_S_FIELDS(F) F(mcid, Number)
#define PELXMainService_getDeptPhoneByPage_S_FIELDS(F) \
    F(mcid, Number)                                    \
    F(page, Number)
#define PELXMainService_getCustomName_S_FIELDS(F) F(mcid, Number)
// Starts with the four fields of contentinsert_B and adds three texts. The answer shrinks to
// XsdBoolean, so no stored rows or conID come back as they do from contentinsert_B.
#define PELXMainService_contentinsert_school_FIELDS(F) \
    F(content, Text)                                   \
    F(mcid, Number)                                    \
    F(tomcid, Number)                                  \
    F(sendtime, Text)                                  \
    F(phoneno, Text)                                   \
    F(destaddr, Text)                                  \
    F(msgcontent, Text)
// The picture travels as base64 text in a text field, not as bytes.
#define PELXMainService_saveFileOfPic_FIELDS(F) \
    F(binData, Text)                            \
    F(fileName, Text)                           \
    F(mcid, Number)
// The answer is of kind Bytes, while saveFileOfPic sends its picture as text. The two directions
// are not symmetrical: the base64 step before saving has no counterpart in this operation's
// declared result.
#define PELXMainService_downLoadFileOfPic_FIELDS(F) F(mcid, Number)
// id_ goes first and names the record, mcid and value follow. getPelxSmsRecv sends id_ alone and
// gets back the same kind of record.
#define PELXMainService_savePelxSmsRecv_FIELDS(F) \
    F(id_, Number)                                \
    F(mcid, Number)                               \
    F(value, Text)
#define PELXMainService_getPelxSmsRecv_FIELDS(F) F(id_, Number)
