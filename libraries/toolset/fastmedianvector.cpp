// The vector road of the fast median for radius 1 and 2: a min/max selection network over the 9 or 25 values
// of the window, sixteen pixels a step (SSE2). The networks are Batcher's odd-even merge sort of 16 or 32
// wires, padded with the largest value, cut down to the comparisons that reach the middle output.
#include "fastmedianvector.h"
#include <emmintrin.h>
#include <cstring>

namespace Image {

namespace {

__m128i Median9(const __m128i* v)
{
    const __m128i t0 = _mm_min_epu8(v[0], v[1]);
    const __m128i t1 = _mm_max_epu8(v[0], v[1]);
    const __m128i t2 = _mm_min_epu8(v[2], v[3]);
    const __m128i t3 = _mm_max_epu8(v[2], v[3]);
    const __m128i t4 = _mm_min_epu8(t0, t2);
    const __m128i t5 = _mm_max_epu8(t0, t2);
    const __m128i t6 = _mm_min_epu8(t1, t3);
    const __m128i t7 = _mm_max_epu8(t1, t3);
    const __m128i t8 = _mm_min_epu8(t6, t5);
    const __m128i t9 = _mm_max_epu8(t6, t5);
    const __m128i t10 = _mm_min_epu8(v[4], v[5]);
    const __m128i t11 = _mm_max_epu8(v[4], v[5]);
    const __m128i t12 = _mm_min_epu8(v[6], v[7]);
    const __m128i t13 = _mm_max_epu8(v[6], v[7]);
    const __m128i t14 = _mm_min_epu8(t10, t12);
    const __m128i t15 = _mm_max_epu8(t10, t12);
    const __m128i t16 = _mm_min_epu8(t11, t13);
    const __m128i t17 = _mm_max_epu8(t11, t13);
    const __m128i t18 = _mm_min_epu8(t16, t15);
    const __m128i t19 = _mm_max_epu8(t16, t15);
    const __m128i t20 = _mm_min_epu8(t4, t14);
    const __m128i t21 = _mm_max_epu8(t4, t14);
    const __m128i t22 = _mm_min_epu8(t9, t19);
    const __m128i t23 = _mm_max_epu8(t9, t19);
    const __m128i t24 = _mm_min_epu8(t22, t21);
    const __m128i t25 = _mm_max_epu8(t22, t21);
    const __m128i t26 = _mm_min_epu8(t8, t18);
    const __m128i t27 = _mm_max_epu8(t8, t18);
    const __m128i t28 = _mm_min_epu8(t7, t17);
    const __m128i t29 = _mm_min_epu8(t28, t27);
    const __m128i t30 = _mm_max_epu8(t28, t27);
    const __m128i t31 = _mm_max_epu8(t26, t24);
    const __m128i t32 = _mm_min_epu8(t29, t25);
    const __m128i t33 = _mm_max_epu8(t29, t25);
    const __m128i t34 = _mm_min_epu8(t30, t23);
    const __m128i t35 = _mm_max_epu8(t20, v[8]);
    const __m128i t36 = _mm_min_epu8(t33, t35);
    const __m128i t37 = _mm_max_epu8(t31, t36);
    const __m128i t38 = _mm_min_epu8(t32, t34);
    const __m128i t39 = _mm_max_epu8(t38, t37);
    return t39;
}

__m128i Median25(const __m128i* v)
{
    const __m128i t0 = _mm_min_epu8(v[0], v[1]);
    const __m128i t1 = _mm_max_epu8(v[0], v[1]);
    const __m128i t2 = _mm_min_epu8(v[2], v[3]);
    const __m128i t3 = _mm_max_epu8(v[2], v[3]);
    const __m128i t4 = _mm_min_epu8(t0, t2);
    const __m128i t5 = _mm_max_epu8(t0, t2);
    const __m128i t6 = _mm_min_epu8(t1, t3);
    const __m128i t7 = _mm_max_epu8(t1, t3);
    const __m128i t8 = _mm_min_epu8(t6, t5);
    const __m128i t9 = _mm_max_epu8(t6, t5);
    const __m128i t10 = _mm_min_epu8(v[4], v[5]);
    const __m128i t11 = _mm_max_epu8(v[4], v[5]);
    const __m128i t12 = _mm_min_epu8(v[6], v[7]);
    const __m128i t13 = _mm_max_epu8(v[6], v[7]);
    const __m128i t14 = _mm_min_epu8(t10, t12);
    const __m128i t15 = _mm_max_epu8(t10, t12);
    const __m128i t16 = _mm_min_epu8(t11, t13);
    const __m128i t17 = _mm_max_epu8(t11, t13);
    const __m128i t18 = _mm_min_epu8(t16, t15);
    const __m128i t19 = _mm_max_epu8(t16, t15);
    const __m128i t20 = _mm_min_epu8(t4, t14);
    const __m128i t21 = _mm_max_epu8(t4, t14);
    const __m128i t22 = _mm_min_epu8(t9, t19);
    const __m128i t23 = _mm_max_epu8(t9, t19);
    const __m128i t24 = _mm_min_epu8(t22, t21);
    const __m128i t25 = _mm_max_epu8(t22, t21);
    const __m128i t26 = _mm_min_epu8(t8, t18);
    const __m128i t27 = _mm_max_epu8(t8, t18);
    const __m128i t28 = _mm_min_epu8(t7, t17);
    const __m128i t29 = _mm_max_epu8(t7, t17);
    const __m128i t30 = _mm_min_epu8(t28, t27);
    const __m128i t31 = _mm_max_epu8(t28, t27);
    const __m128i t32 = _mm_min_epu8(t26, t24);
    const __m128i t33 = _mm_max_epu8(t26, t24);
    const __m128i t34 = _mm_min_epu8(t30, t25);
    const __m128i t35 = _mm_max_epu8(t30, t25);
    const __m128i t36 = _mm_min_epu8(t31, t23);
    const __m128i t37 = _mm_max_epu8(t31, t23);
    const __m128i t38 = _mm_min_epu8(v[8], v[9]);
    const __m128i t39 = _mm_max_epu8(v[8], v[9]);
    const __m128i t40 = _mm_min_epu8(v[10], v[11]);
    const __m128i t41 = _mm_max_epu8(v[10], v[11]);
    const __m128i t42 = _mm_min_epu8(t38, t40);
    const __m128i t43 = _mm_max_epu8(t38, t40);
    const __m128i t44 = _mm_min_epu8(t39, t41);
    const __m128i t45 = _mm_max_epu8(t39, t41);
    const __m128i t46 = _mm_min_epu8(t44, t43);
    const __m128i t47 = _mm_max_epu8(t44, t43);
    const __m128i t48 = _mm_min_epu8(v[12], v[13]);
    const __m128i t49 = _mm_max_epu8(v[12], v[13]);
    const __m128i t50 = _mm_min_epu8(v[14], v[15]);
    const __m128i t51 = _mm_max_epu8(v[14], v[15]);
    const __m128i t52 = _mm_min_epu8(t48, t50);
    const __m128i t53 = _mm_max_epu8(t48, t50);
    const __m128i t54 = _mm_min_epu8(t49, t51);
    const __m128i t55 = _mm_max_epu8(t49, t51);
    const __m128i t56 = _mm_min_epu8(t54, t53);
    const __m128i t57 = _mm_max_epu8(t54, t53);
    const __m128i t58 = _mm_min_epu8(t42, t52);
    const __m128i t59 = _mm_max_epu8(t42, t52);
    const __m128i t60 = _mm_min_epu8(t47, t57);
    const __m128i t61 = _mm_max_epu8(t47, t57);
    const __m128i t62 = _mm_min_epu8(t60, t59);
    const __m128i t63 = _mm_max_epu8(t60, t59);
    const __m128i t64 = _mm_min_epu8(t46, t56);
    const __m128i t65 = _mm_max_epu8(t46, t56);
    const __m128i t66 = _mm_min_epu8(t45, t55);
    const __m128i t67 = _mm_max_epu8(t45, t55);
    const __m128i t68 = _mm_min_epu8(t66, t65);
    const __m128i t69 = _mm_max_epu8(t66, t65);
    const __m128i t70 = _mm_min_epu8(t64, t62);
    const __m128i t71 = _mm_max_epu8(t64, t62);
    const __m128i t72 = _mm_min_epu8(t68, t63);
    const __m128i t73 = _mm_max_epu8(t68, t63);
    const __m128i t74 = _mm_min_epu8(t69, t61);
    const __m128i t75 = _mm_max_epu8(t69, t61);
    const __m128i t76 = _mm_min_epu8(t20, t58);
    const __m128i t77 = _mm_max_epu8(t20, t58);
    const __m128i t78 = _mm_min_epu8(t35, t73);
    const __m128i t79 = _mm_max_epu8(t35, t73);
    const __m128i t80 = _mm_min_epu8(t78, t77);
    const __m128i t81 = _mm_max_epu8(t78, t77);
    const __m128i t82 = _mm_min_epu8(t33, t71);
    const __m128i t83 = _mm_max_epu8(t33, t71);
    const __m128i t84 = _mm_min_epu8(t37, t75);
    const __m128i t85 = _mm_max_epu8(t37, t75);
    const __m128i t86 = _mm_min_epu8(t84, t83);
    const __m128i t87 = _mm_max_epu8(t84, t83);
    const __m128i t88 = _mm_min_epu8(t82, t80);
    const __m128i t89 = _mm_max_epu8(t82, t80);
    const __m128i t90 = _mm_min_epu8(t86, t81);
    const __m128i t91 = _mm_max_epu8(t86, t81);
    const __m128i t92 = _mm_min_epu8(t87, t79);
    const __m128i t93 = _mm_max_epu8(t87, t79);
    const __m128i t94 = _mm_min_epu8(t32, t70);
    const __m128i t95 = _mm_max_epu8(t32, t70);
    const __m128i t96 = _mm_min_epu8(t36, t74);
    const __m128i t97 = _mm_max_epu8(t36, t74);
    const __m128i t98 = _mm_min_epu8(t96, t95);
    const __m128i t99 = _mm_max_epu8(t96, t95);
    const __m128i t100 = _mm_min_epu8(t34, t72);
    const __m128i t101 = _mm_max_epu8(t34, t72);
    const __m128i t102 = _mm_min_epu8(t29, t67);
    const __m128i t103 = _mm_min_epu8(t102, t101);
    const __m128i t104 = _mm_max_epu8(t102, t101);
    const __m128i t105 = _mm_min_epu8(t100, t98);
    const __m128i t106 = _mm_max_epu8(t100, t98);
    const __m128i t107 = _mm_min_epu8(t103, t99);
    const __m128i t108 = _mm_max_epu8(t103, t99);
    const __m128i t109 = _mm_min_epu8(t104, t97);
    const __m128i t110 = _mm_max_epu8(t104, t97);
    const __m128i t111 = _mm_min_epu8(t94, t88);
    const __m128i t112 = _mm_max_epu8(t94, t88);
    const __m128i t113 = _mm_min_epu8(t105, t89);
    const __m128i t114 = _mm_max_epu8(t105, t89);
    const __m128i t115 = _mm_min_epu8(t106, t90);
    const __m128i t116 = _mm_max_epu8(t106, t90);
    const __m128i t117 = _mm_min_epu8(t107, t91);
    const __m128i t118 = _mm_max_epu8(t107, t91);
    const __m128i t119 = _mm_min_epu8(t108, t92);
    const __m128i t120 = _mm_max_epu8(t108, t92);
    const __m128i t121 = _mm_min_epu8(t109, t93);
    const __m128i t122 = _mm_max_epu8(t109, t93);
    const __m128i t123 = _mm_min_epu8(t110, t85);
    const __m128i t124 = _mm_min_epu8(v[16], v[17]);
    const __m128i t125 = _mm_max_epu8(v[16], v[17]);
    const __m128i t126 = _mm_min_epu8(v[18], v[19]);
    const __m128i t127 = _mm_max_epu8(v[18], v[19]);
    const __m128i t128 = _mm_min_epu8(t124, t126);
    const __m128i t129 = _mm_max_epu8(t124, t126);
    const __m128i t130 = _mm_min_epu8(t125, t127);
    const __m128i t131 = _mm_max_epu8(t125, t127);
    const __m128i t132 = _mm_min_epu8(t130, t129);
    const __m128i t133 = _mm_max_epu8(t130, t129);
    const __m128i t134 = _mm_min_epu8(v[20], v[21]);
    const __m128i t135 = _mm_max_epu8(v[20], v[21]);
    const __m128i t136 = _mm_min_epu8(v[22], v[23]);
    const __m128i t137 = _mm_max_epu8(v[22], v[23]);
    const __m128i t138 = _mm_min_epu8(t134, t136);
    const __m128i t139 = _mm_max_epu8(t134, t136);
    const __m128i t140 = _mm_min_epu8(t135, t137);
    const __m128i t141 = _mm_max_epu8(t135, t137);
    const __m128i t142 = _mm_min_epu8(t140, t139);
    const __m128i t143 = _mm_max_epu8(t140, t139);
    const __m128i t144 = _mm_min_epu8(t128, t138);
    const __m128i t145 = _mm_max_epu8(t128, t138);
    const __m128i t146 = _mm_min_epu8(t133, t143);
    const __m128i t147 = _mm_max_epu8(t133, t143);
    const __m128i t148 = _mm_min_epu8(t146, t145);
    const __m128i t149 = _mm_max_epu8(t146, t145);
    const __m128i t150 = _mm_min_epu8(t132, t142);
    const __m128i t151 = _mm_max_epu8(t132, t142);
    const __m128i t152 = _mm_min_epu8(t131, t141);
    const __m128i t153 = _mm_max_epu8(t131, t141);
    const __m128i t154 = _mm_min_epu8(t152, t151);
    const __m128i t155 = _mm_max_epu8(t152, t151);
    const __m128i t156 = _mm_min_epu8(t150, t148);
    const __m128i t157 = _mm_max_epu8(t150, t148);
    const __m128i t158 = _mm_min_epu8(t154, t149);
    const __m128i t159 = _mm_max_epu8(t154, t149);
    const __m128i t160 = _mm_min_epu8(t155, t147);
    const __m128i t161 = _mm_max_epu8(t155, t147);
    const __m128i t162 = _mm_min_epu8(t144, v[24]);
    const __m128i t163 = _mm_max_epu8(t144, v[24]);
    const __m128i t164 = _mm_min_epu8(t159, t163);
    const __m128i t165 = _mm_max_epu8(t159, t163);
    const __m128i t166 = _mm_min_epu8(t157, t164);
    const __m128i t167 = _mm_max_epu8(t157, t164);
    const __m128i t168 = _mm_min_epu8(t161, t165);
    const __m128i t169 = _mm_max_epu8(t161, t165);
    const __m128i t170 = _mm_min_epu8(t158, t160);
    const __m128i t171 = _mm_max_epu8(t158, t160);
    const __m128i t172 = _mm_min_epu8(t156, t166);
    const __m128i t173 = _mm_max_epu8(t156, t166);
    const __m128i t174 = _mm_min_epu8(t170, t167);
    const __m128i t175 = _mm_max_epu8(t170, t167);
    const __m128i t176 = _mm_min_epu8(t171, t168);
    const __m128i t177 = _mm_max_epu8(t171, t168);
    const __m128i t178 = _mm_min_epu8(t153, t169);
    const __m128i t179 = _mm_max_epu8(t153, t169);
    const __m128i t180 = _mm_max_epu8(t76, t162);
    const __m128i t181 = _mm_min_epu8(t118, t179);
    const __m128i t182 = _mm_max_epu8(t181, t180);
    const __m128i t183 = _mm_max_epu8(t114, t175);
    const __m128i t184 = _mm_min_epu8(t122, t183);
    const __m128i t185 = _mm_min_epu8(t184, t182);
    const __m128i t186 = _mm_max_epu8(t112, t173);
    const __m128i t187 = _mm_min_epu8(t120, t186);
    const __m128i t188 = _mm_min_epu8(t116, t177);
    const __m128i t189 = _mm_max_epu8(t188, t187);
    const __m128i t190 = _mm_max_epu8(t189, t185);
    const __m128i t191 = _mm_max_epu8(t111, t172);
    const __m128i t192 = _mm_max_epu8(t119, t191);
    const __m128i t193 = _mm_max_epu8(t115, t176);
    const __m128i t194 = _mm_min_epu8(t123, t193);
    const __m128i t195 = _mm_min_epu8(t194, t192);
    const __m128i t196 = _mm_max_epu8(t113, t174);
    const __m128i t197 = _mm_min_epu8(t121, t196);
    const __m128i t198 = _mm_min_epu8(t117, t178);
    const __m128i t199 = _mm_max_epu8(t198, t197);
    const __m128i t200 = _mm_min_epu8(t199, t195);
    const __m128i t201 = _mm_max_epu8(t200, t190);
    return t201;
}

template <int R> void MedianRow(const uint8_t* const* rows, int width, uint8_t* out)
{
    const int side = 2 * R + 1;
    __m128i v[side * side];
    for (int x = 0; x < width; x += 16) {
        for (int k = 0; k < side; ++k) {
            for (int d = 0; d < side; ++d) {
                v[k * side + d] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x + d));
            }
        }
        const __m128i median = R == 1 ? Median9(v) : Median25(v);
        if (x + 16 <= width) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), median);
        } else {
            alignas(16) uint8_t last[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(last), median);
            std::memcpy(out + x, last, width - x);
        }
    }
}

} // namespace

void MedianRowVector(const uint8_t* const* rows, int radius, int width, uint8_t* out)
{
    if (radius == 1) {
        MedianRow<1>(rows, width, out);
    } else {
        MedianRow<2>(rows, width, out);
    }
}

} // namespace Image
