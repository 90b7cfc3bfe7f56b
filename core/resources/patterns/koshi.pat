TekumaPattern Ver1.0
äiéq;
LINE 0,0,DX,0;
LINE 0,0,0,DY;
