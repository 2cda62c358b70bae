/*
 * Describes the service as lists of macro calls and produces no code by itself. Whoever expands a
 * list passes in a macro, which is applied to each row, and S is handed through to the rows
 * unchanged. The lists are tied together by name: a record or operation X has its fields in
 * JXPC_X_FIELDS, so a renamed row needs its field list renamed too.
 */
#pragma once
// The second teaching-evaluation service (SOAP 1.2): the evaluation row with its nested
// criteria, and eight operations in binding order. The student number travels as "xh" in
// three requests and as "student_xh" in two.

#define JXPC_RECORDS(RECORD, LIST, S)                                                                  \
    RECORD(S, Evaluation_result)                                                                       \
    LIST(S, ArrayOfEvaluation_result, Evaluation_result, JXPC_Evaluation_result, addEvaluation_result) \
    RECORD(S, Evaluation_index)                                                                        \
    LIST(S, ArrayOfEvaluation_index, Evaluation_index, JXPC_Evaluation_index, addEvaluation_index)

// Only the two id fields are Number; mark is Text like the other columns. The last field nests the
// list record JXPC_ArrayOfEvaluation_index, so each result row carries its own Evaluation_index
// items.
#define JXPC_Evaluation_result_FIELDS(F) \
    F(id_, Number) /* element "id" */    \
    F(plan_id, Number)                   \
    F(term, Text)                        \
    F(jxb_name, Text)                    \
    F(jxb_code, Text)                    \
    F(lesson_name, Text)                 \
    F(lesson_code, Text)                 \
    F(teacher_name, Text)                \
    F(teacher_gh, Text)                  \
    F(mark, Text)                        \
    F(remark, Text)                      \
    F(student_name, Text)                \
    F(student_xh, Text)                  \
    F(intime, Text)                      \
    F(chapter, Text)                     \
    F(progress, Text)                    \
    F(zc, Text)                          \
    F(tx, Text)                          \
    F(bjname, Text)                      \
    F(evaluation_index, JXPC_ArrayOfEvaluation_index)

// The options are five fixed fields and not a list, so a sixth would need a row of its own here.
#define JXPC_Evaluation_index_FIELDS(F) \
    F(id_, Number) /* element "id" */   \
    F(weight, Text)                     \
    F(dimension, Text)                  \
    F(content, Text)                    \
    F(option1, Text)                    \
    F(option2, Text)                    \
    F(option3, Text)                    \
    F(option4, Text)                    \
    F(option5, Text)

// The last argument is the answer type: the two submit operations answer one Text, the other six
// the same list of Evaluation_result. Each name has its request fields in a matching list below.
#define JXPC_OPERATIONS(OP, S)                                                  \
    OP(S, REQ, App_EvaluationLessonsList, JXPC_ArrayOfEvaluation_result)        \
    OP(S, REQ, App_EvaluationTeachersList, JXPC_ArrayOfEvaluation_result)       \
    OP(S, REQ, App_Submit_Evaluation_Result, Text)                              \
    OP(S, REQ, App_Submit_Evaluation_Result1, Text)                             \
    OP(S, REQ, App_AlreadyEvaluationLessonsList, JXPC_ArrayOfEvaluation_result) \
    OP(S, REQ, App_AlreadyEvaluationTeacherList, JXPC_ArrayOfEvaluation_result) \
    OP(S, REQ, App_Evaluation_ResultByTeacher, JXPC_ArrayOfEvaluation_result)   \
    OP(S, REQ, App_View_Evaluation_Remark, JXPC_ArrayOfEvaluation_result)

#define JXPC_App_EvaluationLessonsList_FIELDS(F) F(xh, Text)
// The student field is student_xh here and in both submit requests, but xh in the list above; the
// two names are not interchangeable.
#define JXPC_App_EvaluationTeachersList_FIELDS(F) F(jxb_code, Text) F(lesson_code, Text) F(student_xh, Text)
// Sends the chosen options as five separate fields, index1_option to index5_option.
#define JXPC_App_Submit_Evaluation_Result_FIELDS(F) \
    F(lesson_code, Text)                            \
    F(teacher_gh, Text)                             \
    F(student_xh, Text)                             \
    F(index1_option, Text)                          \
    F(index2_option, Text)                          \
    F(index3_option, Text)                          \
    F(index4_option, Text)                          \
    F(index5_option, Text)                          \
    F(remark, Text)
// Same fields in the same order as the request above, except that a single index_option stands in
// place of the five.
#define JXPC_App_Submit_Evaluation_Result1_FIELDS(F) \
    F(lesson_code, Text)                             \
    F(teacher_gh, Text)                              \
    F(student_xh, Text)                              \
    F(index_option, Text)                            \
    F(remark, Text)
#define JXPC_App_AlreadyEvaluationLessonsList_FIELDS(F) F(xh, Text)
// Narrows by xh and lesson_code only, while App_EvaluationTeachersList also takes jxb_code.
#define JXPC_App_AlreadyEvaluationTeacherList_FIELDS(F) F(xh, Text) F(lesson_code, Text)
// This request and the next are keyed by gh and carry no student field.
#define JXPC_App_Evaluation_ResultByTeacher_FIELDS(F) F(gh, Text)
#define JXPC_App_View_Evaluation_Remark_FIELDS(F) F(gh, Text) F(lesson_code, Text)
