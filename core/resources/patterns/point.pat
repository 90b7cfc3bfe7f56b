TekumaPattern Ver1.0
“_;
CIRCLE DX/2,DY/2,0.1;
