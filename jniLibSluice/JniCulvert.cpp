// Bridge of the culvert class: reads a Java culvert object (and an optional section-property
// table object) field by field, solves the culvert and hands back its total discharge.
//
// The classes of both objects belong to the application, so every field is looked up by name
// on the object's own class. A missing field leaves the JVM's NoSuchFieldError pending. A
// culvert that cannot be computed raises IllegalArgumentException saying why, and the output
// array is then left as it was: no discharge is better than a made-up one.
#include <jni.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "CulvertRecords.h"
#include "CulvertText.h"
#include "FlowSolver.h"
#include "JniCall.h"
#include "JniSupport.h"
#include "Views.h"
#include "libSluice_PuxCulvert.h"

namespace {

constexpr const char* kIae = "java/lang/IllegalArgumentException";

// Java double to the single precision the culvert hydraulics run in, rounded to nearest.
// Magnitudes beyond the float range become infinities (which validation then rejects) rather
// than an out-of-range conversion.
float to_float(double d) {
    // Half an ulp above FLT_MAX: from here on rounding to nearest gives infinity.
    constexpr double overflow = static_cast<double>(FLT_MAX) + 0x1.0p103;
    if (std::isnan(d) || std::fabs(d) < overflow) return static_cast<float>(d);
    return d > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

// A finite Java value the single precision cannot hold: the culvert is rejected saying what
// was given (non-finite values go on to validation, which names them).
bool beyond_float(double d) { return std::isfinite(d) && !std::isfinite(to_float(d)); }

std::string beyond_float_message(const std::string& what, double d) {
    return "Invalid culvert: " + what + " " + sluice::c_number_text(d) +
           " is beyond the single-precision range";
}

// Culvert object fields in the order they are read.
struct culvert_field {
    const char* name;
    bool is_int;  // "I" into an int member, else "D" into a float member
    std::int32_t sluice::clvrt_i_struc::*int_member;
    float sluice::clvrt_i_struc::*float_member;
};

using ci = sluice::clvrt_i_struc;
constexpr culvert_field culvert_fields[] = {
    {"typeNumber", true, &ci::type, nullptr},
    {"chartNumber", true, &ci::chart, nullptr},
    {"scaleNumber", true, &ci::scale, nullptr},
    {"controlCode", true, &ci::ic_oc_control, nullptr},
    {"numberBarrels", true, &ci::num_t, nullptr},
    {"numberTrials", true, &ci::ntrial, nullptr},
    {"rise", false, nullptr, &ci::rise_org},
    {"span", false, nullptr, &ci::span},
    {"length", false, nullptr, &ci::length},
    {"inletInvertElev", false, nullptr, &ci::el_up_org},
    {"outletInvertElev", false, nullptr, &ci::el_dn_org},
    {"entranceLossCoefficient", false, nullptr, &ci::ent_loss_c},
    {"exitLossCoefficient", false, nullptr, &ci::exit_loss_c},
    {"manningsN", false, nullptr, &ci::mann},
    {"bottomManningsN", false, nullptr, &ci::mann_bottom},
    {"bottomDepth", false, nullptr, &ci::depth_bottom},
    {"fillDepth", false, nullptr, &ci::depth_fill},
    {"tolerance", false, nullptr, &ci::tol},
};

// Reads the culvert fields into the input record; false with NoSuchFieldError pending when a
// field is missing (or has another type).
// The first double beyond the float range is reported in `why`.
bool read_culvert(JNIEnv* env, jobject obj, sluice::clvrt_i_struc& clvrt_i, std::string& why) {
    const jnib::ObjectClass cls(env, obj);
    if (!cls) return false;
    for (const culvert_field& f : culvert_fields) {
        jfieldID id = cls.field(f.name, f.is_int ? "I" : "D");
        if (id == nullptr) return false;
        if (f.is_int) {
            clvrt_i.*f.int_member = env->GetIntField(obj, id);
        } else {
            const jdouble d = env->GetDoubleField(obj, id);
            if (why.empty() && beyond_float(d)) why = beyond_float_message(f.name, d);
            clvrt_i.*f.float_member = to_float(d);
        }
    }
    return true;
}

enum class table_read { ok, java_exception, rejected };

// Reads "arraySize" and the five columns into the property table. Each column must exist and
// hold at least the rows used; a violation is reported in `why` (nothing pinned stays pinned).
table_read read_table(JNIEnv* env, jobject obj, sluice::clvrt_tab_struc& tab, std::string& why) {
    const jnib::ObjectClass cls(env, obj);
    if (!cls) return table_read::java_exception;
    jfieldID size_id = cls.field("arraySize", "I");
    if (size_id == nullptr) return table_read::java_exception;
    const jint array_size = env->GetIntField(obj, size_id);
    const int rows = array_size < sluice::clvrt_tab_max ? array_size : sluice::clvrt_tab_max;
    const int used = rows > 0 ? rows : 0;

    struct column {
        const char* name;
        float* dest;
    };
    const column columns[] = {
        {"depth", tab.depth_a},       {"area", tab.area_a},         {"wetPerimeter", tab.wp_a},
        {"topWidth", tab.tw_a},       {"centroid", tab.y_a},
    };
    // Pinned with the bridges' shared helper, released (with copy-back, in pinning order) as soon
    // as the columns are read.
    views::Vec<double> elems[5];
    jnib::Call pins(env);
    int k = 0;
    for (const column& c : columns) {
        jfieldID id = cls.field(c.name, "[D");
        if (id == nullptr) return table_read::java_exception;
        auto a = static_cast<jdoubleArray>(env->GetObjectField(obj, id));
        if (env->ExceptionCheck()) return table_read::java_exception;
        if (a == nullptr) {
            why = std::string("Invalid section-property table: \"") + c.name + "\" is null";
            return table_read::rejected;
        }
        const jsize len = env->GetArrayLength(a);
        if (len < used) {
            why = std::string("Invalid section-property table: \"") + c.name + "\" has length " +
                  std::to_string(len) + ", arraySize " + std::to_string(array_size) + " needs " +
                  std::to_string(used);
            return table_read::rejected;
        }
        elems[k] = pins.doubles(a);
        if (!pins.ok()) return table_read::java_exception;
        ++k;
    }
    k = 0;
    for (const column& c : columns) {
        const views::Vec<const double> src(elems[k].data(), used);
        const views::Vec<float> dst(c.dest, used);
        for (int i = 1; i <= used; ++i) {
            if (why.empty() && beyond_float(src(i)))
                why = beyond_float_message(std::string("section-property table \"") + c.name +
                                               "\" row " + std::to_string(i) + " value",
                                           src(i));
            dst(i) = to_float(src(i));
        }
        ++k;
    }
    pins.release();
    tab.num = rows;
    return why.empty() ? table_read::ok : table_read::rejected;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_libSluice_PuxCulvert_jniPuxCulvert(
    JNIEnv* env, jclass, jobject jInput, jobject jHydPropTable, jdouble jUpstreamEG,
    jdouble jUpstreamWSEL, jdouble jDownstreamEG, jdouble jDownstreamWSEL, jdoubleArray jOutflow) {
    jnib::guard(env, [&] {
        jnib::Call call(env);
        call.need(jInput, "jInput");
        call.need(jOutflow, "jOutflow", 1);
        if (!call.ok()) return;

        // Working records of this call only: nothing is kept between calls.
        sluice::clvrt_i_struc clvrt_i;
        sluice::clvrt_c_struc clvrt_c;
        sluice::clvrt_tab_struc clvrt_tab;

        std::string why;
        const struct {
            const char* name;
            jdouble value;
        } elevations[] = {
            {"upstream energy", jUpstreamEG},
            {"upstream water surface", jUpstreamWSEL},
            {"downstream energy", jDownstreamEG},
            {"downstream water surface", jDownstreamWSEL},
        };
        for (const auto& e : elevations)
            if (why.empty() && beyond_float(e.value)) why = beyond_float_message(e.name, e.value);
        const float eg_us = to_float(jUpstreamEG);
        const float wsel_us = to_float(jUpstreamWSEL);
        const float eg_ds = to_float(jDownstreamEG);
        const float wsel_ds = to_float(jDownstreamWSEL);

        if (!read_culvert(env, jInput, clvrt_i, why)) return;
        if (!why.empty()) return jnib::throwNew(env, kIae, why.c_str());
        // Fill lies in the barrel when it has depth; the bottom has its own roughness when the
        // zone has height and a roughness is given.
        clvrt_i.is_filled = clvrt_i.depth_fill > 0.0f;
        clvrt_i.is_mann_bottom = clvrt_i.depth_bottom > 0.0f && clvrt_i.mann_bottom > 0.0f;

        // Only the user-table shape reads the property table; the others take no notice of
        // whatever is passed there.
        const sluice::clvrt_tab_struc* tab = nullptr;
        if (clvrt_i.type == 9 && jHydPropTable != nullptr) {
            switch (read_table(env, jHydPropTable, clvrt_tab, why)) {
                case table_read::java_exception: return;
                case table_read::rejected: return jnib::throwNew(env, kIae, why.c_str());
                case table_read::ok: break;
            }
            clvrt_i.table_pt = 1;
            tab = &clvrt_tab;
        }
        clvrt_i.tab = tab;

        // The solver validates the culvert first and computes nothing for one it rejects.
        float qtotal = 0.0f;
        try {
            sluice::culvert_pux(1, views::Vec<sluice::clvrt_i_struc>(&clvrt_i, 1),
                                views::Vec<sluice::clvrt_c_struc>(&clvrt_c, 1), tab, eg_us, wsel_us,
                                eg_ds, wsel_ds, qtotal);
        } catch (const sluice::CulvertFailure& e) {
            return jnib::throwNew(env, kIae, e.what());
        } catch (const std::invalid_argument& e) {
            return jnib::throwNew(env, kIae, e.what());
        }
        if (qtotal < 0.0f) qtotal = 0.0f;

        const views::Vec<double> out = call.doubles(jOutflow);
        if (!call.ok()) return;
        out(1) = static_cast<jdouble>(qtotal);
        call.release();
    });
}

}  // extern "C"
