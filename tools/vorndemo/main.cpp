// The process entry of vorndemo: hands over to the runner (runner.cpp).
namespace vorndemo {
int Run(int argc, char** argv);
}

int main(int argc, char** argv) { return vorndemo::Run(argc, argv); }
