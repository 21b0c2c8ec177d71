vs.1.1
mov r0, v0
mov a0.x, r0.x
m4x3 r4, v0, c[a0.x + 26]
mad oD0.rgba, r0.xyzw, c[12].yyyw, v1
rcp r1.w, r0.w
def c3, 1.0, -2, 0.5, 3
mov oFog.x, r1.w
