TekumaPattern Ver1.0
Š„ŒIÎ;
LINE 0,0,DX/2,DX/2;
LINE DX/2,DX/2,DX,0;
